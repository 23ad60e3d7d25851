# What the Windows build needs beyond the toolchain file.

# Boost.Math is header-only: the host's headers serve the cross build. Only
# the boost folder is shown to the compiler, read-only through a link, since
# the host's C library headers beside it must never stand in for mingw-w64's.
set(TAILBENCH_HOST_BOOST /usr/include/boost)
set(tailbenchBoostRoot ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${tailbenchBoostRoot})
if(NOT EXISTS ${tailbenchBoostRoot}/boost)
  file(CREATE_LINK ${TAILBENCH_HOST_BOOST} ${tailbenchBoostRoot}/boost SYMBOLIC)
endif()
# CLI11 is header-only too, and comes the same way.
if(NOT EXISTS ${tailbenchBoostRoot}/CLI)
  file(CREATE_LINK /usr/include/CLI ${tailbenchBoostRoot}/CLI SYMBOLIC)
endif()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${tailbenchBoostRoot})
set(Boost_NO_BOOST_CMAKE ON)
set(Boost_INCLUDE_DIR ${tailbenchBoostRoot} CACHE PATH "Boost's headers (the host's)" FORCE)

# simdjson, the reader of saved outputs: Debian ships it for Linux only, so
# the cross build compiles the very release Debian ships, from the sources
# scripts/install-deps takes from Debian's source package.
execute_process(COMMAND dpkg-query -W "-f=\${source:Upstream-Version}" libsimdjson-dev
  OUTPUT_VARIABLE simdjsonVersion RESULT_VARIABLE simdjsonFound)
if(NOT simdjsonFound EQUAL 0 OR simdjsonVersion STREQUAL "")
  message(FATAL_ERROR "libsimdjson-dev is not installed: run scripts/install-deps")
endif()
set(TAILBENCH_SIMDJSON_SOURCES /usr/local/src/tailbench/simdjson-${simdjsonVersion} CACHE PATH
  "simdjson's amalgamated sources, of the release Debian ships")
if(NOT EXISTS ${TAILBENCH_SIMDJSON_SOURCES}/simdjson.cpp)
  message(FATAL_ERROR "${TAILBENCH_SIMDJSON_SOURCES}/simdjson.cpp is missing: run scripts/install-deps")
endif()
add_library(tailbench_simdjson STATIC ${TAILBENCH_SIMDJSON_SOURCES}/simdjson.cpp)
target_include_directories(tailbench_simdjson SYSTEM PUBLIC ${TAILBENCH_SIMDJSON_SOURCES})
# Its code is its own: no warnings of ours, and the speed of a release build.
target_compile_options(tailbench_simdjson PRIVATE -w -O3)
add_library(simdjson::simdjson ALIAS tailbench_simdjson)

# UTF-16 entry points and Win32 calls only: no code page ever stands between
# a path and the system.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
