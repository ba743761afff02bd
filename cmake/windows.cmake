# Windows by MinGW-w64 (cmake --preset windows, tools/windows.sh).
#
# The POSIX calls the game makes that MinGW's C library lacks come from
# src/host/windows/posix, found before the system's own headers; the data
# files' calls, the stop signals and the scratch folder have Windows files
# of their own.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/host/windows/posix)
set(QUIBROLL_SYSTEM_HOST src/host/file_calls_windows.cpp src/host/windows/wide_names.cpp)
set(QUIBROLL_SYSTEM_APP src/app/players_folder_windows.cpp src/app/scratch_folder_windows.cpp src/app/stop_signals_windows.cpp)
# Windows 10's calls, the C library's localtime_r, and no min/max macros in
# the way of the standard library's.
add_compile_definitions(_WIN32_WINNT=0x0A00 _POSIX_THREAD_SAFE_FUNCTIONS WIN32_LEAN_AND_MEAN NOMINMAX)
# One folder that runs on a bare Windows 10: the compiler's runtime, the C++
# library and winpthreads linked in.
add_link_options(-static -static-libgcc -static-libstdc++)
# Files and the standard streams binary in every program, as on other systems.
add_library(quibroll_binary_files OBJECT src/platform/windows/binary_files.cpp)
link_libraries(quibroll_binary_files)
# The manifest: names inside the program (its arguments, the C library's
# calls) are UTF-8, as on other systems, and the program is at home on
# Windows 10.
set(QUIBROLL_WINDOWS_RESOURCES ${CMAKE_SOURCE_DIR}/src/platform/windows/quibroll.rc)
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_SOURCE_DIR}")

# quibroll.exe with its window: a program of the Windows subsystem, which
# writes to the console it was started from, if any. SDL's main is the
# program's own.
add_compile_definitions(SDL_MAIN_HANDLED)
function(quibroll_windows_program target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/windows/parent_console.cpp)
  target_link_options(${target} PRIVATE -mwindows)
endfunction()

# The tests of what only POSIX systems have: named pipes, sockets and
# devices in the way of a file, and the headless tests that start the
# program by fork and exec (tests/platform/windows runs the program itself
# under Wine instead).
set(QUIBROLL_POSIX_ONLY_TESTS
  "/(data_files_test|data_folder_test|ghost_command_test|practice_command_test|quibroll_command_test|splits_command_test|verify_command_test|wav_sound_test)\\.cpp$")
