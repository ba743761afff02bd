# The browser tests: the page built by emscripten, served from 127.0.0.1 and
# played in Debian's chromium through playwright-core, against the native
# headless runner at the same emulated moments. Label browser. A sanitizer
# build leaves them out: they test the page, which no sanitizer sees, and the
# native runner only as their reference.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()
add_executable(quibroll_tone_list tests/platform/web/tone_list.cpp)
target_link_libraries(quibroll_tone_list PRIVATE quibroll_headless)

add_test(NAME browser_page_build COMMAND bash ${CMAKE_SOURCE_DIR}/tests/platform/web/build_page.sh ${CMAKE_SOURCE_DIR} page)
set_tests_properties(browser_page_build PROPERTIES
  TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS browser FIXTURES_SETUP browser_page)

add_test(NAME browser_wasm_size COMMAND bash ${CMAKE_SOURCE_DIR}/tests/platform/web/wasm_size.sh ${CMAKE_SOURCE_DIR}/build/web)
set_tests_properties(browser_wasm_size PROPERTIES SKIP_RETURN_CODE 77 LABELS browser FIXTURES_REQUIRED browser_page)

set(QUIBROLL_BROWSER_SCENARIOS screens lost_key touch gamepad controls static_host no_storage load_failures
  compressed sound_policy files recording_files stand_still two_tabs watch touch_portrait touch_landscape touch_desktop)
foreach(scenario IN LISTS QUIBROLL_BROWSER_SCENARIOS)
  add_test(NAME browser_${scenario}
    COMMAND node ${CMAKE_SOURCE_DIR}/tests/platform/web/browser_test.mjs ${scenario}
      --site ${CMAKE_SOURCE_DIR}/build/web --quibroll $<TARGET_FILE:quibroll>
      --tone-list $<TARGET_FILE:quibroll_tone_list> --artifacts ${CMAKE_BINARY_DIR}/browser-artifacts)
  set_tests_properties(browser_${scenario} PROPERTIES
    TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS browser FIXTURES_REQUIRED browser_page
    ENVIRONMENT "NODE_PATH=${CMAKE_SOURCE_DIR}/build/node/node_modules")
endforeach()

# The page as an app: offline, its updates, its files exported and
# imported, a session shared as a link (app_test.mjs).
foreach(scenario IN ITEMS offline update export_import share_link)
  add_test(NAME browser_app_${scenario}
    COMMAND node ${CMAKE_SOURCE_DIR}/tests/platform/web/app_test.mjs ${scenario}
      --site ${CMAKE_SOURCE_DIR}/build/web --quibroll $<TARGET_FILE:quibroll>)
  set_tests_properties(browser_app_${scenario} PROPERTIES
    TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS browser FIXTURES_REQUIRED browser_page
    ENVIRONMENT "NODE_PATH=${CMAKE_SOURCE_DIR}/build/node/node_modules")
endforeach()

# The race in the page (race_test.mjs): the splits, the keys shown and a
# ghost change nothing the game records, the ghost stands where the
# window's trace of its recording has it (quibroll_ghost_poses), and the
# page's splits are the window's for a table of courses (quibroll_split_lines).
add_executable(quibroll_ghost_poses tests/platform/web/ghost_poses.cpp)
target_link_libraries(quibroll_ghost_poses PRIVATE quibroll_race)
add_executable(quibroll_split_lines tests/platform/web/split_lines.cpp)
target_link_libraries(quibroll_split_lines PRIVATE quibroll_race)
add_test(NAME browser_race
  COMMAND node ${CMAKE_SOURCE_DIR}/tests/platform/web/race_test.mjs race
    --site ${CMAKE_SOURCE_DIR}/build/web --quibroll $<TARGET_FILE:quibroll>
    --ghost-poses $<TARGET_FILE:quibroll_ghost_poses> --split-lines $<TARGET_FILE:quibroll_split_lines>)
set_tests_properties(browser_race PROPERTIES
  TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS browser FIXTURES_REQUIRED browser_page
  ENVIRONMENT "NODE_PATH=${CMAKE_SOURCE_DIR}/build/node/node_modules")
# The page's practice: one maze, going back, slots, its recording
# (practice_test.mjs).
add_test(NAME browser_practice
  COMMAND node ${CMAKE_SOURCE_DIR}/tests/platform/web/practice_test.mjs
    --site ${CMAKE_SOURCE_DIR}/build/web --quibroll $<TARGET_FILE:quibroll>)
set_tests_properties(browser_practice PROPERTIES
  TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS browser FIXTURES_REQUIRED browser_page
  ENVIRONMENT "NODE_PATH=${CMAKE_SOURCE_DIR}/build/node/node_modules")

# The page's integer scaling against the window's rule, where the window is built.
if(TARGET quibroll_sdl)
  add_executable(quibroll_integer_list tests/platform/web/integer_list.cpp)
  target_link_libraries(quibroll_integer_list PRIVATE quibroll_sdl)
  add_test(NAME browser_integer_scaling
    COMMAND node ${CMAKE_SOURCE_DIR}/tests/platform/web/browser_test.mjs integer_scaling
      --site ${CMAKE_SOURCE_DIR}/build/web --quibroll $<TARGET_FILE:quibroll>
      --tone-list $<TARGET_FILE:quibroll_tone_list> --integer-list $<TARGET_FILE:quibroll_integer_list>)
  set_tests_properties(browser_integer_scaling PROPERTIES
    TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS browser FIXTURES_REQUIRED browser_page
    ENVIRONMENT "NODE_PATH=${CMAKE_SOURCE_DIR}/build/node/node_modules")
endif()

# The page served by a real league: a league course played, verified and
# watched (labels browser and league).
if(TARGET quibroll-league)
  add_test(NAME browser_app_league_resend
    COMMAND node ${CMAKE_SOURCE_DIR}/tests/platform/web/app_test.mjs league_resend
      --site ${CMAKE_SOURCE_DIR}/build/web --quibroll $<TARGET_FILE:quibroll> --league $<TARGET_FILE:quibroll-league>)
  set_tests_properties(browser_app_league_resend PROPERTIES
    TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS "browser;league" FIXTURES_REQUIRED browser_page
    ENVIRONMENT "NODE_PATH=${CMAKE_SOURCE_DIR}/build/node/node_modules")
  # league: a league course; league_kinds: the daily course, a declared
  # tool-assisted run and the tables page's run view.
  foreach(scenario IN ITEMS league league_kinds)
    add_test(NAME browser_${scenario}
      COMMAND node ${CMAKE_SOURCE_DIR}/tests/platform/web/browser_test.mjs ${scenario}
        --site ${CMAKE_SOURCE_DIR}/build/web --quibroll $<TARGET_FILE:quibroll>
        --tone-list $<TARGET_FILE:quibroll_tone_list> --league $<TARGET_FILE:quibroll-league>)
    set_tests_properties(browser_${scenario} PROPERTIES
      TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS "browser;league" FIXTURES_REQUIRED browser_page
      ENVIRONMENT "NODE_PATH=${CMAKE_SOURCE_DIR}/build/node/node_modules")
  endforeach()
endif()

# The core's unit tests, built by emscripten and run by node.
add_test(NAME node_unit_tests COMMAND bash ${CMAKE_SOURCE_DIR}/tests/platform/web/build_page.sh ${CMAKE_SOURCE_DIR} node)
set_tests_properties(node_unit_tests PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77 LABELS node)

# The tool that finds what ASYNCIFY must instrument, on a small program of
# its own.
add_test(NAME node_asyncify_only
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/platform/web/asyncify_only_test.sh ${CMAKE_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/asyncify-fixture)
set_tests_properties(node_asyncify_only PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS node)
