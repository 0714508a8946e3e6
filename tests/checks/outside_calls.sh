#!/usr/bin/env bash
# The door to the system is kept by the linker: the product libraries reach
# files, folders, the process environment and the clock only through
# store/environment.h, whose POSIX side is the library velmo_posix, which
# only main, the tests, the benchmarks and the fuzz targets link. So the
# object files of every other library must not name one of those calls; nm
# lists what each needs from outside (undefined symbols, demangled), however
# the call was written (fopen, std::ifstream, std::filesystem::exists,
# getenv, time(nullptr), std::chrono::system_clock::now, ...).
#
# Allowed, by library: the terminal backend opens its terminal device and
# times its key sequences on the monotonic clock (velmo_terminal: open,
# clock_gettime), and the print spooler hands the program's environment to
# the child it starts (velmo_lists: environ); nothing else.
#
# Arguments: the product libraries (ctest passes every one the build makes);
# without any, every libvelmo_*.a under VELMO_BUILD_DIR but velmo_posix.
set -u
if [ $# -gt 0 ]; then
  libraries=$(printf '%s\n' "$@")
else
  build_dir=${VELMO_BUILD_DIR:?}
  libraries=$(find "$build_dir/src" -name 'libvelmo_*.a' ! -name 'libvelmo_posix.a' | sort)
fi
if [ -z "$libraries" ]; then
  echo "no product library to look at"; exit 1
fi
# C library calls for files, folders, the environment and the clock.
c_calls='open|open64|openat|openat64|creat|creat64|fopen|fopen64|freopen|fdopen|opendir|fdopendir|readdir|readdir64|scandir|glob|getenv|secure_getenv|setenv|putenv|unsetenv|environ|time|clock_gettime|gettimeofday|clock|localtime|localtime_r|gmtime|gmtime_r|mktime|stat|stat64|lstat|lstat64|fstat|fstat64|fstatat|statx|__xstat|__lxstat|__fxstat|__xstat64|__lxstat64|__fxstat64|access|faccessat|unlink|unlinkat|rename|renameat|remove|mkdir|rmdir|realpath|readlink|getcwd|chdir|mkstemp|mkostemp|mkdtemp|tmpfile|fsync|fdatasync|ftruncate|truncate|pread|pread64|pwrite|pwrite64|flock|fcntl|fcntl64|lockf|dlopen'
# The C++ library's doors to the same: file streams, std::filesystem, the
# wall clock.
cpp_calls='std::filesystem::|std::__cxx11::basic_[io]?fstream|std::basic_[io]?fstream|std::basic_filebuf|std::__basic_file|std::chrono::_V2::system_clock::now|std::chrono::system_clock::now'
failed=0
for library in $libraries; do
  name=$(basename "$library" .a); name=${name#lib}
  allowed='^$'
  [ "$name" = velmo_terminal ] && allowed='^(open|open64|clock_gettime)$'
  [ "$name" = velmo_lists ] && allowed='^environ$'
  found=$(nm -u -C -A "$library" 2>/dev/null \
          | sed -E 's/^[^:]*:([^:]*): *U /\1 /; s/@.*$//' \
          | while read -r object symbol; do
              bare=${symbol%%(*}
              if [[ $bare =~ ^($c_calls)$ ]] && ! [[ $bare =~ $allowed ]]; then
                echo "  $object: $symbol"
              elif [[ $symbol =~ ^($cpp_calls) ]]; then
                echo "  $object: $symbol"
              fi
            done | sort -u)
  if [ -n "$found" ]; then
    echo "$name calls the system for files, folders, the environment or the clock:"
    echo "$found"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "no product library calls the system past the environment"
exit $failed
