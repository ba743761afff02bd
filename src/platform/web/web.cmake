# The browser build, by Debian's emscripten (cmake --preset web; tools/web.sh
# does it all). The core is the same as everywhere; this adds the browser's
# platform, the page, and the core's unit tests run by node.
#
# The game's blocking waits run unchanged under ASYNCIFY: the platform sleeps
# with emscripten_sleep and the browser goes on meanwhile. A pthread worker
# would need cross-origin isolation headers that a plain static host cannot
# give. ASYNCIFY doubles the program's size, so the page is built for size
# (the web preset's MinSizeRel, with link-time optimization, which takes a
# sixth off the wasm): the game needs a tiny part of the processor's time.
# ASYNCIFY instruments every function that may be on the stack when the game
# sleeps, and everything that makes an indirect call may, it assumes: the
# allocator (its new-handler), std::terminate, printf and the C++ runtime's
# type matching would take nearly all the program with them. never_sleep.txt
# names those and the script and argument readers, none of which can reach
# the platform: a tenth off the wasm. A function named there must never call
# the game or the platform.
# The game ends a run by throwing, hence -fexceptions (set by the preset for
# every file). The node build of the tests goes without -flto: its many test
# programs would each take long to link.
option(QUIBROLL_WEB_PAGE "Build the page" ON)
set(QUIBROLL_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "The folder of the built page")

if(QUIBROLL_WEB_PAGE)
  file(MAKE_DIRECTORY ${QUIBROLL_LAYER_ROOT}/quibroll_web/platform)
  quibroll_layer(quibroll_web platform/web LINKS quibroll_app SOURCES
    src/platform/web/web_platform.cpp src/platform/web/web_page.cpp
    src/platform/web/web_gamepads.cpp src/platform/web/web_folder_turns.cpp src/platform/web/web_playback.cpp
    src/platform/web/page_arguments.cpp)

  add_executable(quibroll_page src/platform/web/web_main.cpp)
  target_link_libraries(quibroll_page PRIVATE quibroll_web)
  set(QUIBROLL_WEB_EXPORTS _main _quibroll_key_effect _malloc _free
    _quibroll_pad_read _quibroll_pad_gone _quibroll_picker_toggle _quibroll_picker_open _quibroll_picker_touch)
  list(JOIN QUIBROLL_WEB_EXPORTS , QUIBROLL_WEB_EXPORTS)
  target_link_options(quibroll_page PRIVATE
    -sASYNCIFY -sASYNCIFY_REMOVE=@${CMAKE_CURRENT_LIST_DIR}/never_sleep.txt -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB
    -sEXPORTED_FUNCTIONS=${QUIBROLL_WEB_EXPORTS}
    -sEXPORTED_RUNTIME_METHODS=FS,stringToUTF8,addRunDependency,removeRunDependency
    -sEXIT_RUNTIME=1 -lidbfs.js)
  set_property(TARGET quibroll_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/never_sleep.txt)
  set_target_properties(quibroll_page PROPERTIES
    OUTPUT_NAME quibroll SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${QUIBROLL_WEB_SITE})

  # The page itself is plain files, copied beside the program.
  set(QUIBROLL_PAGE_FILES index.html page.css league.js folder.js watch.js page.js)
  set(copied "")
  foreach(file IN LISTS QUIBROLL_PAGE_FILES)
    add_custom_command(OUTPUT ${QUIBROLL_WEB_SITE}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${QUIBROLL_WEB_SITE}/${file}
      DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
    list(APPEND copied ${QUIBROLL_WEB_SITE}/${file})
  endforeach()
  add_custom_target(quibroll_page_files ALL DEPENDS ${copied})
endif()

# The headless runner under node, on the real file system: the same program
# as the native one, its shots written without libpng. It has no ASYNCIFY
# (which breaks the real file system in this emscripten) and needs none.
if(BUILD_TESTING)
  add_library(quibroll_stored_png STATIC src/platform/web/stored_png_file.cpp)
  target_link_libraries(quibroll_stored_png PUBLIC quibroll_app)
  file(MAKE_DIRECTORY ${QUIBROLL_LAYER_ROOT}/quibroll_headless/platform)
  quibroll_layer(quibroll_headless platform/headless LINKS quibroll_stored_png SOURCES
    src/platform/headless/headless_platform.cpp src/platform/headless/wav_file.cpp)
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
endif()
