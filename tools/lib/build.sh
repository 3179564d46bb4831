# Configures and builds the three builds: host, win64, win32.
build_all() {
  local root=$1 jobs
  jobs=$(nproc)
  cmake -S "$root" -B "$root/build/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  ninja -C "$root/build/host" -j "$jobs"
  local arch dir
  for arch in x86_64 i686; do
    dir=$([ "$arch" = x86_64 ] && echo win64 || echo win32)
    cmake -S "$root" -B "$root/build/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
      -DMIRVANE_JPEG_PREFIX="$(jpeg_prefix "$arch")" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tools/wine-exec" >/dev/null
    ninja -C "$root/build/$dir" -j "$jobs"
  done
}

build_fuzz() {
  local root=$1
  cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMIRVANE_FUZZ=ON >/dev/null
  ninja -C "$root/build/fuzz" -j "$(nproc)"
}
