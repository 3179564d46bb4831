# Compiled objects are kept in the cache folder, so a new clone (CI makes one
# for every run) compiles only what changed. Clones at other paths share them:
# paths are taken relative to the clone, and the folder a build ran in is left
# out of the key (it only names where the debug information came from).
# Sets launcher to the CMake arguments that put the cache before the compilers.
compiler_cache() {
  launcher=()
  command -v ccache >/dev/null || return 0
  export CCACHE_DIR=${CCACHE_DIR:-$MIRVANE_CACHE/ccache} CCACHE_BASEDIR=$1 CCACHE_NOHASHDIR=1
  [ -f "$CCACHE_DIR/ccache.conf" ] || { mkdir -p "$CCACHE_DIR" && ccache --max-size=3G >/dev/null; }
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}

# Configures and builds one build: host, win64 or win32; with targets after the
# name, only those (and what they need).
build_one() {
  local root=$1 name=$2 jobs arch launcher=()
  local targets=("${@:3}")
  jobs=$(nproc)
  compiler_cache "$root"
  if [ "$name" = host ]; then
    cmake -S "$root" -B "$root/build/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
    ninja -C "$root/build/host" -j "$jobs" "${targets[@]}"
    return
  fi
  arch=$([ "$name" = win64 ] && echo x86_64 || echo i686)
  cmake -S "$root" -B "$root/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
    -DMIRVANE_JPEG_PREFIX="$(jpeg_prefix "$arch")" -DMIRVANE_PNG_PREFIX="$(png_prefix "$arch")" \
    -DMIRVANE_SQLITE_PREFIX="$(sqlite_prefix "$arch")" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tools/wine-exec" \
    -DMIRVANE_TEST_TIME_SCALE="$([ "$name" = win32 ] && echo "$MIRVANE_EMULATION_SCALE" || echo 1)" >/dev/null
  ninja -C "$root/build/$name" -j "$jobs" "${targets[@]}"
}

# Configures and builds the three builds: host, win64, win32.
build_all() {
  local root=$1 name
  for name in host win64 win32; do
    build_one "$root" "$name"
  done
}

build_fuzz() {
  local root=$1 launcher=()
  compiler_cache "$root"
  cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMIRVANE_FUZZ=ON >/dev/null
  ninja -C "$root/build/fuzz" -j "$(nproc)"
}
