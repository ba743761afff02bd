# The browser build, by Debian's emscripten (cmake --preset web; tools/web.sh
# does it all). The core is the same as everywhere; this adds the browser's
# platform, the page, and the core's unit tests run by node.
#
# The game's blocking waits run unchanged under ASYNCIFY: the platform sleeps
# with emscripten_sleep and the browser goes on meanwhile. A pthread worker
# would need cross-origin isolation headers that a plain static host cannot
# give. ASYNCIFY grows what it instruments by half, so it instruments only
# what may wait (below), and the page is built for size (the web preset's
# MinSizeRel, with link-time optimization, and emmalloc, the smaller of
# emscripten's allocators): the game needs a tiny part of the processor's time.
# The game ends a run by throwing, hence -fexceptions (set by the preset for
# every file). The node build of the tests goes without -flto: its many test
# programs would each take long to link.
option(QUIBROLL_WEB_PAGE "Build the page" ON)
set(QUIBROLL_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "The folder of the built page")

if(QUIBROLL_WEB_PAGE)
  file(MAKE_DIRECTORY ${QUIBROLL_LAYER_ROOT}/quibroll_web/platform)
  quibroll_layer(quibroll_web platform/web LINKS quibroll_race SOURCES
    src/platform/web/web_platform.cpp src/platform/web/web_page.cpp
    src/platform/web/web_gamepads.cpp src/platform/web/web_folder_turns.cpp src/platform/web/web_playback.cpp
    src/platform/web/page_arguments.cpp src/platform/web/page_holes.cpp src/platform/web/page_race.cpp)

  set(QUIBROLL_WEB_EXPORTS _main _quibroll_key_effect _malloc _free
    _quibroll_pad_read _quibroll_pad_gone _quibroll_picker_close _quibroll_picker_open _quibroll_picker_touch)
  list(JOIN QUIBROLL_WEB_EXPORTS , QUIBROLL_WEB_EXPORTS)
  set(QUIBROLL_WEB_LINK
    -sASYNCIFY -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sMALLOC=emmalloc
    -sEXPORTED_FUNCTIONS=${QUIBROLL_WEB_EXPORTS}
    -sEXPORTED_RUNTIME_METHODS=FS,stringToUTF8,addRunDependency,removeRunDependency
    -sEXIT_RUNTIME=1 -lidbfs.js --profiling-funcs)

  # ASYNCIFY instruments only the functions that may be on the stack at a
  # wait, as tools/asyncify-only.mjs finds them in a first link of the same
  # page (instrumented throughout, its IR kept by --save-temps). The page is
  # then linked with that list and checked: every function that may wait
  # in it must be instrumented. Both links keep the function names for the
  # tool; the page's copy in the site goes without them.
  find_program(QUIBROLL_LLVM_DIS NAMES llvm-dis-14 llvm-dis HINTS /usr/lib/llvm-14/bin REQUIRED)
  find_program(QUIBROLL_LLVM_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy HINTS /usr/lib/llvm-14/bin REQUIRED)
  find_program(QUIBROLL_NODE node REQUIRED)
  set(asyncify ${CMAKE_BINARY_DIR}/asyncify)
  file(MAKE_DIRECTORY ${asyncify} ${CMAKE_BINARY_DIR}/page)
  add_executable(quibroll_page_calls src/platform/web/web_main.cpp)
  target_link_libraries(quibroll_page_calls PRIVATE quibroll_web)
  target_link_options(quibroll_page_calls PRIVATE ${QUIBROLL_WEB_LINK} -Wl,--save-temps)
  set_target_properties(quibroll_page_calls PROPERTIES
    OUTPUT_NAME quibroll_calls SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${asyncify})
  add_custom_command(OUTPUT ${asyncify}/only.txt ${asyncify}/ir.ll
    COMMAND ${QUIBROLL_LLVM_DIS} ${asyncify}/quibroll_calls.wasm.0.5.precodegen.bc -o ${asyncify}/ir.ll
    COMMAND ${QUIBROLL_NODE} ${CMAKE_SOURCE_DIR}/tools/asyncify-only.mjs
      ${asyncify}/quibroll_calls.wasm ${asyncify}/ir.ll ${asyncify}/only.txt
    DEPENDS quibroll_page_calls ${CMAKE_SOURCE_DIR}/tools/asyncify-only.mjs
    COMMENT "Finding the functions that may wait")
  add_custom_target(quibroll_asyncify_only DEPENDS ${asyncify}/only.txt)

  add_executable(quibroll_page src/platform/web/web_main.cpp)
  target_link_libraries(quibroll_page PRIVATE quibroll_web)
  target_link_options(quibroll_page PRIVATE ${QUIBROLL_WEB_LINK} -sASYNCIFY_ONLY=@${asyncify}/only.txt)
  add_dependencies(quibroll_page quibroll_asyncify_only)
  set_target_properties(quibroll_page PROPERTIES
    OUTPUT_NAME quibroll SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page
    LINK_DEPENDS ${asyncify}/only.txt)
  # Beside every file of the site goes its gzip -9n copy (the same bytes at
  # every build), which a host can send as it is to a browser that takes
  # gzip: tools/web-server.py does.
  find_program(QUIBROLL_GZIP gzip REQUIRED)
  # Only a page that passes the check reaches the site.
  add_custom_command(
    OUTPUT ${QUIBROLL_WEB_SITE}/quibroll.wasm ${QUIBROLL_WEB_SITE}/quibroll.js
      ${QUIBROLL_WEB_SITE}/quibroll.wasm.gz ${QUIBROLL_WEB_SITE}/quibroll.js.gz
    COMMAND ${QUIBROLL_NODE} ${CMAKE_SOURCE_DIR}/tools/asyncify-only.mjs --check
      ${CMAKE_BINARY_DIR}/page/quibroll.wasm ${asyncify}/ir.ll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIBROLL_WEB_SITE}
    COMMAND ${QUIBROLL_LLVM_OBJCOPY} --remove-section=name
      ${CMAKE_BINARY_DIR}/page/quibroll.wasm ${QUIBROLL_WEB_SITE}/quibroll.wasm
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/page/quibroll.js ${QUIBROLL_WEB_SITE}/quibroll.js
    COMMAND ${QUIBROLL_GZIP} -9nkf ${QUIBROLL_WEB_SITE}/quibroll.wasm ${QUIBROLL_WEB_SITE}/quibroll.js
    DEPENDS quibroll_page ${CMAKE_SOURCE_DIR}/tools/asyncify-only.mjs
    COMMENT "Checking the page's waits")
  add_custom_target(quibroll_site ALL DEPENDS ${QUIBROLL_WEB_SITE}/quibroll.wasm ${QUIBROLL_WEB_SITE}/quibroll.js
    ${QUIBROLL_WEB_SITE}/quibroll.wasm.gz ${QUIBROLL_WEB_SITE}/quibroll.js.gz)

  # The practice (web_practice.cpp) is a program of its own, loaded only by
  # a page that practises: the game's page carries none of it. It is linked
  # with ASYNCIFY throughout, which costs it size but no list of its own.
  add_executable(quibroll_page_practice src/platform/web/web_practice.cpp)
  target_link_libraries(quibroll_page_practice PRIVATE quibroll_web quibroll_practice)
  target_link_options(quibroll_page_practice PRIVATE ${QUIBROLL_WEB_LINK}
    -sEXPORTED_FUNCTIONS=${QUIBROLL_WEB_EXPORTS},_quibroll_practice_key,_quibroll_practice_write,_quibroll_practice_digest
    -sEXPORTED_RUNTIME_METHODS=FS,stringToUTF8,UTF8ToString,addRunDependency,removeRunDependency)
  set_target_properties(quibroll_page_practice PROPERTIES
    OUTPUT_NAME quibroll-practice SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
  set(practice_site ${QUIBROLL_WEB_SITE}/quibroll-practice.wasm ${QUIBROLL_WEB_SITE}/quibroll-practice.js)
  add_custom_command(OUTPUT ${practice_site} ${QUIBROLL_WEB_SITE}/quibroll-practice.wasm.gz
      ${QUIBROLL_WEB_SITE}/quibroll-practice.js.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIBROLL_WEB_SITE}
    COMMAND ${QUIBROLL_LLVM_OBJCOPY} --remove-section=name
      ${CMAKE_BINARY_DIR}/page/quibroll-practice.wasm ${QUIBROLL_WEB_SITE}/quibroll-practice.wasm
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/page/quibroll-practice.js ${QUIBROLL_WEB_SITE}/quibroll-practice.js
    COMMAND ${QUIBROLL_GZIP} -9nkf ${practice_site}
    DEPENDS quibroll_page_practice
    COMMENT "Copying the practice's program")
  add_custom_target(quibroll_practice_site ALL DEPENDS ${practice_site})

  # The page itself is plain files, copied beside the program.
  set(QUIBROLL_PAGE_FILES index.html page.css notice.js storage.js league.js league-play.js folder.js watch.js touch.js app.js
    race.js practice.js page.js manifest.webmanifest)
  set(copied "")
  foreach(file IN LISTS QUIBROLL_PAGE_FILES)
    add_custom_command(OUTPUT ${QUIBROLL_WEB_SITE}/${file} ${QUIBROLL_WEB_SITE}/${file}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${QUIBROLL_WEB_SITE}/${file}
      COMMAND ${QUIBROLL_GZIP} -9nkf ${QUIBROLL_WEB_SITE}/${file}
      DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
    list(APPEND copied ${QUIBROLL_WEB_SITE}/${file} ${QUIBROLL_WEB_SITE}/${file}.gz)
  endforeach()
  add_custom_target(quibroll_page_files ALL DEPENDS ${copied})

  # The app's icons, drawn by the game's own icon code under node (its PNG
  # file stored, as the headless runner's under node), and the service
  # worker, which lists every file of the site with its digest
  # (tools/web-app.mjs).
  add_executable(quibroll_page_icon tools/make_icon.cpp src/platform/web/stored_png_file.cpp)
  target_link_libraries(quibroll_page_icon PRIVATE quibroll_app)
  target_link_options(quibroll_page_icon PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
  set(icons ${QUIBROLL_WEB_SITE}/icon-192.png ${QUIBROLL_WEB_SITE}/icon-512.png ${QUIBROLL_WEB_SITE}/icon-maskable.png)
  list(TRANSFORM icons APPEND .gz OUTPUT_VARIABLE icons_packed)
  add_custom_command(OUTPUT ${icons} ${icons_packed}
    COMMAND ${QUIBROLL_NODE} --no-experimental-fetch $<TARGET_FILE:quibroll_page_icon> ${CMAKE_BINARY_DIR}/icon 32
    COMMAND ${QUIBROLL_NODE} ${CMAKE_SOURCE_DIR}/tools/web-app.mjs icons ${CMAKE_BINARY_DIR}/icon/32x32/quibroll.png
      ${QUIBROLL_WEB_SITE}
    COMMAND ${QUIBROLL_GZIP} -9nkf ${icons}
    DEPENDS quibroll_page_icon ${CMAKE_SOURCE_DIR}/tools/web-app.mjs
    COMMENT "Drawing the app's icons")
  add_custom_target(quibroll_page_icons ALL DEPENDS ${icons} ${icons_packed})
  # Made at every build, after everything else in the site (a file of the
  # same bytes when nothing changed).
  set(worker ${QUIBROLL_WEB_SITE}/service-worker.js)
  add_custom_target(quibroll_service_worker ALL
    COMMAND ${QUIBROLL_NODE} ${CMAKE_SOURCE_DIR}/tools/web-app.mjs worker ${CMAKE_SOURCE_DIR}/web/service-worker.js
      ${QUIBROLL_WEB_SITE}
    COMMAND ${QUIBROLL_GZIP} -9nkf ${worker}
    COMMENT "Listing the site's files for its service worker")
  add_dependencies(quibroll_service_worker quibroll_site quibroll_practice_site quibroll_page_files quibroll_page_icons)
endif()

# The headless runner under node, on the real file system: the same program
# as the native one, its shots written without libpng. It has no ASYNCIFY
# (which breaks the real file system in this emscripten) and needs none.
if(BUILD_TESTING)
  add_library(quibroll_stored_png STATIC src/platform/web/stored_png_file.cpp)
  target_link_libraries(quibroll_stored_png PUBLIC quibroll_app)
  file(MAKE_DIRECTORY ${QUIBROLL_LAYER_ROOT}/quibroll_headless/platform)
  quibroll_layer(quibroll_headless platform/headless LINKS quibroll_stored_png quibroll_race quibroll_practice SOURCES
    src/platform/headless/headless_platform.cpp src/platform/headless/headless_practice.cpp src/platform/headless/wav_file.cpp)
  add_executable(quibroll src/main.cpp)
  target_link_libraries(quibroll PRIVATE quibroll_headless)
  target_link_options(quibroll PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endif()

# The core's unit tests under node, on the real file system. The suites of
# the platforms are left out: they start the program as a child process and
# send it signals, which node cannot.
include(CTest)
if(BUILD_TESTING)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
  quibroll_layer(quibroll_test_support support ROOT tests LINKS quibroll_host gtest SOURCES
    tests/support/screen_cells.cpp tests/support/test_machine.cpp)
  function(quibroll_node_tests name folder)
    cmake_parse_arguments(SUITE "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "_windows_test\\.cpp$")
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${SUITE_LINKS} quibroll_test_support gtest_main)
    target_compile_definitions(${name} PRIVATE QUIBROLL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_link_options(${name} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS "unit;node")
  endfunction()
  quibroll_node_tests(quibroll_host_node_tests host LINKS quibroll_host)
  quibroll_node_tests(quibroll_widgets_node_tests widgets LINKS quibroll_widgets)
  quibroll_node_tests(quibroll_mazes_node_tests mazes LINKS quibroll_mazes)
  quibroll_node_tests(quibroll_menus_node_tests menus LINKS quibroll_menus)
  quibroll_node_tests(quibroll_scores_node_tests scores LINKS quibroll_scores)
  quibroll_node_tests(quibroll_play_node_tests play LINKS quibroll_play)
  quibroll_node_tests(quibroll_flow_node_tests flow LINKS quibroll_flow)
  quibroll_node_tests(quibroll_app_node_tests app LINKS quibroll_app)
  quibroll_node_tests(quibroll_race_node_tests race LINKS quibroll_race)
  quibroll_node_tests(quibroll_practice_node_tests practice LINKS quibroll_practice)
endif()
