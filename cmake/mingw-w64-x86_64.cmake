# Cross-builds tailbench.exe for 64-bit Windows with Debian's mingw-w64 (the
# POSIX thread model, so std::thread and std::mutex work) and runs what the
# build runs, its tests above all, under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAILBENCH_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAILBENCH_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAILBENCH_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TAILBENCH_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAILBENCH_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ run-time goes into the executable, so that it runs on its own.
# (The programs' UTF-16 entry points, -municode, are the targets' own: the
# compiler checks link a plain main.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
