# Sourced by the build and test scripts: builds and ctest run as many jobs as
# the CPUs this process may use (its affinity, as nproc counts them), so that
# a two-core machine is not asked for eight jobs at once. A value already set
# in the environment wins.
cpus=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$cpus}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$cpus}
