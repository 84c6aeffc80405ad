# The browser build, configured by scripts/build-web with emcmake:
#
#   GADGEL_WEB_DEPS    the prefix of SDL2 and libsoxr built for WebAssembly (scripts/web-deps keeps it
#                      in a cache)
#   GADGEL_WEB_ASSETS  the assets folder of a native build (art atlases and sound clips)
#
# The result is build-web/site: our own page, gadgel.js and gadgel.wasm, and one data package per
# art density (gadgel-d1, gadgel-d2: the atlas of that density, the sounds and the font), of which
# the page loads only the one its screen needs; one package per other language of the robot's
# spoken lines (gadgel-lines-de, ...), loaded only when the app speaks it; licenses/, the licences of
# what it ships; source/, libsoxr's source and the relinking kit its LGPL asks for (web/relink-kit.py).
set(GADGEL_WEB_DEPS "" CACHE PATH "SDL2 and libsoxr built for WebAssembly (install prefix)")
set(GADGEL_WEB_ASSETS "" CACHE PATH "The assets folder of a native build")
# The font file packed into the page, at the place the runtime's Font reads it from (src/runtime/render/Font.cpp),
# whichever file of the host it is.
set(GADGEL_WEB_FONT "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf" CACHE FILEPATH "The app's text font")
set(_font_in_page "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf")
if(NOT EXISTS "${GADGEL_WEB_DEPS}/lib/libSDL2.a" OR NOT EXISTS "${GADGEL_WEB_DEPS}/lib/libsoxr.a"
   OR NOT EXISTS "${GADGEL_WEB_DEPS}/source/libsoxr-cmake-options")
  message(FATAL_ERROR "GADGEL_WEB_DEPS must name SDL2 and libsoxr built for WebAssembly (scripts/web-deps prints it)")
endif()
if(NOT EXISTS "${GADGEL_WEB_ASSETS}/art/atlas@1x.index" OR NOT EXISTS "${GADGEL_WEB_ASSETS}/art/atlas@2x.index")
  message(FATAL_ERROR "GADGEL_WEB_ASSETS must name a native build's assets folder (build the target gadgel_assets)")
endif()
# Analytics in the browser: the page can keep no secret, so it never gets one. It sends through a
# relay of the maker's (which adds the secret and forwards to the endpoint); without a relay the
# web build has no analytics at all.
set(GADGEL_WEB_ANALYTICS_RELAY "" CACHE STRING "Address the web build sends analytics to (empty: analytics off)")
if(GADGEL_GA_API_SECRET)
  message(WARNING "GADGEL_GA_API_SECRET is left out of the web build: a page cannot keep a secret")
endif()
set(GADGEL_GA_API_SECRET "")
if(GADGEL_WEB_ANALYTICS_RELAY)
  set(GADGEL_GA_ENDPOINT "${GADGEL_WEB_ANALYTICS_RELAY}")
else()
  set(GADGEL_GA_MEASUREMENT_ID "")
endif()

set(GADGEL_BUILD_TESTS OFF CACHE BOOL "" FORCE)
# No threads in the page (a threaded page needs cross-origin isolation headers on every server):
# clips and atlas pages take the runtime's single-thread paths.
set(GADGEL_THREADS OFF CACHE BOOL "" FORCE)
set(GADGEL_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# Header-only libraries are copied out of the host's include folder: pointing the compiler at
# /usr/include would mix the host's C library headers into the WebAssembly build.
set(_third_party ${CMAKE_BINARY_DIR}/third-party/include)
file(COPY /usr/include/nlohmann DESTINATION ${_third_party})
foreach(h stb_image.h stb_image_write.h stb_rect_pack.h stb_truetype.h stb_vorbis.h stb_vorbis.c)
  if(EXISTS /usr/include/stb/${h})
    file(COPY /usr/include/stb/${h} DESTINATION ${_third_party})
  endif()
endforeach()
set(STB_INCLUDE_DIR ${_third_party})

# Exceptions stay on (the JSON reader reports errors by throwing). emscripten's inline JavaScript
# (EM_ASM) names its arguments $0, $1, ...; pragmas for GCC's own warnings mean nothing to clang.
add_compile_options(-fexceptions)
list(APPEND GADGEL_WARNINGS -Wno-dollar-in-identifier-extension -Wno-unknown-warning-option)
add_link_options(-fexceptions)

add_library(gadgel_web_deps INTERFACE)
target_include_directories(gadgel_web_deps SYSTEM INTERFACE ${GADGEL_WEB_DEPS}/include/SDL2 ${GADGEL_WEB_DEPS}/include
                           ${_third_party})
target_link_libraries(gadgel_web_deps INTERFACE ${GADGEL_WEB_DEPS}/lib/libSDL2.a ${GADGEL_WEB_DEPS}/lib/libsoxr.a)

set(GADGEL_WEB_SITE ${CMAKE_BINARY_DIR}/site)

function(gadgel_web_page)
  add_executable(gadgel src/main_web.cpp)
  target_compile_options(gadgel PRIVATE ${GADGEL_WARNINGS})
  target_link_libraries(gadgel PRIVATE gadgel_app)
  set_target_properties(gadgel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GADGEL_WEB_SITE} SUFFIX ".js")
  set(_web ${CMAKE_SOURCE_DIR}/web)
  target_link_options(gadgel PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    -sFETCH=1
    # the page starts the app after its "tap to play" screen
    -sINVOKE_RUN=0
    "-sEXPORTED_RUNTIME_METHODS=['callMain','ccall','FS','IDBFS','UTF8ToString','addRunDependency','removeRunDependency']"
    "-sEXPORTED_FUNCTIONS=['_main','_gadgel_advance','_gadgel_dump','_gadgel_aim','_gadgel_frames','_gadgel_page_visible','_gadgel_pack_loaded']"
    # SDL2's WebAudio driver resumes its audio context and calls back through these library
    # functions (a file, since their names start with a dollar sign)
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_web}/library-functions.json
    # (SHELL: keeps the second --pre-js, which CMake would fold into the first as a repeated option)
    "SHELL:--pre-js ${_web}/storage.js"
    "SHELL:--pre-js ${_web}/clips.js")
  # the relinking kit is written after each link (below): a change of its script links again
  set_property(TARGET gadgel APPEND PROPERTY LINK_DEPENDS ${_web}/storage.js ${_web}/clips.js ${_web}/relink-kit.py)

  # One data package per density: the atlas of that density (its index and pages), every sound, the font.
  file(GLOB _sounds ${GADGEL_WEB_ASSETS}/sounds/*.ogg)
  set(_packages)
  foreach(d 1 2)
    file(GLOB _pages ${GADGEL_WEB_ASSETS}/art/atlas@${d}x_*)
    set(_args)
    foreach(f ${GADGEL_WEB_ASSETS}/art/atlas@${d}x.index ${_pages})
      get_filename_component(n ${f} NAME)
      # The packager splits source and place at "@"; an "@" of a name is written "@@".
      string(REPLACE "@" "@@" src "${f}")
      string(REPLACE "@" "@@" n "${n}")
      list(APPEND _args ${src}@/assets/art/${n})
    endforeach()
    list(APPEND _args ${GADGEL_WEB_ASSETS}/sounds@/assets/sounds ${GADGEL_WEB_ASSETS}/lang@/assets/lang
                      ${GADGEL_WEB_FONT}@${_font_in_page})
    # The robot's lines in the other languages are packages of their own (below), not in every page's download.
    list(APPEND _args --exclude ${GADGEL_WEB_ASSETS}/sounds/lines/*)
    # Run in the site folder with names relative to it: the loader keeps the package's name as it was given,
    # and the page must not carry the building machine's folders.
    add_custom_command(
      OUTPUT ${GADGEL_WEB_SITE}/gadgel-d${d}.data ${GADGEL_WEB_SITE}/gadgel-d${d}.js
      COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
              python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py gadgel-d${d}.data
              --preload ${_args} --js-output=gadgel-d${d}.js --no-node
      WORKING_DIRECTORY ${GADGEL_WEB_SITE}
      DEPENDS ${GADGEL_WEB_ASSETS}/art/atlas@${d}x.index ${_pages} ${_sounds}
      COMMENT "Packing the data for density ${d}"
      VERBATIM)
    list(APPEND _packages ${GADGEL_WEB_SITE}/gadgel-d${d}.data)
  endforeach()
  # One package for each other language's spoken lines (gadgel-lines-LANG), fetched by the page only when the app
  # speaks that language (rt::requestAssetPack).
  file(GLOB _line_dirs LIST_DIRECTORIES true ${GADGEL_WEB_ASSETS}/sounds/lines/*)
  foreach(dir ${_line_dirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(lang ${dir} NAME)
    file(GLOB _lines ${dir}/*.ogg)
    add_custom_command(
      OUTPUT ${GADGEL_WEB_SITE}/gadgel-lines-${lang}.data ${GADGEL_WEB_SITE}/gadgel-lines-${lang}.js
      COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
              python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py gadgel-lines-${lang}.data
              --preload ${dir}@/assets/sounds/lines/${lang} --js-output=gadgel-lines-${lang}.js --no-node
      WORKING_DIRECTORY ${GADGEL_WEB_SITE}
      DEPENDS ${_lines}
      COMMENT "Packing the spoken lines in ${lang}"
      VERBATIM)
    list(APPEND _packages ${GADGEL_WEB_SITE}/gadgel-lines-${lang}.data)
  endforeach()
  add_custom_command(
    OUTPUT ${GADGEL_WEB_SITE}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${_web}/index.html ${GADGEL_WEB_SITE}/index.html
    DEPENDS ${_web}/index.html
    VERBATIM)
  # The licences, from the Debian packages' copyright files of this machine.
  add_custom_command(
    OUTPUT ${GADGEL_WEB_SITE}/licenses/index.html
    COMMAND python3 ${_web}/licenses.py ${GADGEL_WEB_SITE}/licenses ${GADGEL_WEB_DEPS}/source
    DEPENDS ${_web}/licenses.py
    COMMENT "Copying the licences"
    VERBATIM)
  # The installable app: the manifest and the icons, drawn from the robot's own art.
  add_custom_command(
    OUTPUT ${GADGEL_WEB_SITE}/manifest.webmanifest ${GADGEL_WEB_SITE}/gadgel-audio-worklet.js
    COMMAND ${CMAKE_COMMAND} -E copy ${_web}/manifest.webmanifest ${GADGEL_WEB_SITE}/manifest.webmanifest
    COMMAND ${CMAKE_COMMAND} -E copy ${_web}/audio-worklet.js ${GADGEL_WEB_SITE}/gadgel-audio-worklet.js
    DEPENDS ${_web}/manifest.webmanifest ${_web}/audio-worklet.js
    VERBATIM)
  set(_icons icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png favicon.ico)
  list(TRANSFORM _icons PREPEND ${GADGEL_WEB_SITE}/)
  file(GLOB _robot_pieces ${CMAKE_SOURCE_DIR}/assets/art/pieces/robot/*.svg)
  add_custom_command(
    OUTPUT ${_icons}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/appicon/make-icons.py --web ${GADGEL_WEB_SITE}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/appicon/make-icons.py ${_robot_pieces}
    COMMENT "Drawing the web app's icons"
    VERBATIM)
  add_custom_target(gadgel_site ALL DEPENDS ${_packages} ${GADGEL_WEB_SITE}/index.html
                    ${GADGEL_WEB_SITE}/licenses/index.html ${GADGEL_WEB_SITE}/manifest.webmanifest
                    ${GADGEL_WEB_SITE}/gadgel-audio-worklet.js ${_icons})
  # The service worker, last: it lists every file above with its hash (web/offline.py).
  add_custom_command(
    OUTPUT ${GADGEL_WEB_SITE}/sw.js
    COMMAND python3 ${_web}/offline.py ${GADGEL_WEB_SITE} ${_web}/sw.js
    DEPENDS ${_web}/offline.py ${_web}/sw.js ${_packages} ${GADGEL_WEB_SITE}/index.html
            ${GADGEL_WEB_SITE}/manifest.webmanifest ${GADGEL_WEB_SITE}/gadgel-audio-worklet.js ${_icons}
            $<TARGET_FILE:gadgel>
    COMMENT "Writing the service worker's file list"
    VERBATIM)
  add_custom_target(gadgel_offline ALL DEPENDS ${GADGEL_WEB_SITE}/sw.js)
  add_dependencies(gadgel_offline gadgel gadgel_site)
  # libsoxr is linked in statically: beside the program, its source and the rest of the program
  # as object files, so that it can be linked again with a changed libsoxr (LGPL 2.1, section 6).
  add_custom_command(TARGET gadgel POST_BUILD
    COMMAND python3 ${_web}/relink-kit.py ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/CMakeFiles/gadgel.dir/link.txt
            ${GADGEL_WEB_DEPS}/source ${GADGEL_WEB_SITE}/source
    COMMAND ${CMAKE_COMMAND} -E copy ${_web}/sdl2-webgl-target-switch.patch ${GADGEL_WEB_SITE}/source/
    COMMENT "Writing the relinking kit"
    VERBATIM)
endfunction()
