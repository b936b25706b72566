# Sourced by ./run.sh and ./test.sh: the cmake options both give the build folder they share.
# Both read the same variables with the same defaults, so that neither configures the other's
# build anew (which would compile everything again).
#   VELOMAR_LEAN_DEBUG=0   full debug information and optimised test files (default 1: line
#                          tables only, enough for a file and line in every frame of a backtrace,
#                          and test files at -O0)
#   VELOMAR_UNITY_FILES=N  libraries and test programs compile as units of up to N files (default
#                          8; 0 compiles every library file alone)
velomar_build_options=(
  -DVELOMAR_LEAN_DEBUG="$([ "${VELOMAR_LEAN_DEBUG:-1}" = 0 ] && echo OFF || echo ON)"
  -DVELOMAR_UNITY_LIBRARIES="${VELOMAR_UNITY_FILES:-8}"
  -DVELOMAR_UNITY_TEST_FILES="${VELOMAR_UNITY_FILES:-8}"
)
