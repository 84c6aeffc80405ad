// AppEntry: parses the command line and runs the app in a window or a headless session.
#pragma once

int gadgelMain(int argc, char** argv);
