// The gadgel executable: the app in a window, or a headless session (see --help).
#include "app/AppEntry.hpp"

int main(int argc, char** argv) { return gadgelMain(argc, argv); }
