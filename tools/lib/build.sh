# Configures and builds one build: host, win64 or win32.
build_one() {
  local root=$1 name=$2 jobs arch
  jobs=$(nproc)
  if [ "$name" = host ]; then
    cmake -S "$root" -B "$root/build/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    ninja -C "$root/build/host" -j "$jobs"
    return
  fi
  arch=$([ "$name" = win64 ] && echo x86_64 || echo i686)
  cmake -S "$root" -B "$root/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
    -DMIRVANE_JPEG_PREFIX="$(jpeg_prefix "$arch")" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tools/wine-exec" \
    -DMIRVANE_TEST_TIME_SCALE="$([ "$name" = win32 ] && echo "$MIRVANE_EMULATION_SCALE" || echo 1)" >/dev/null
  ninja -C "$root/build/$name" -j "$jobs"
}

# Configures and builds the three builds: host, win64, win32.
build_all() {
  local root=$1 name
  for name in host win64 win32; do
    build_one "$root" "$name"
  done
}

build_fuzz() {
  local root=$1
  cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMIRVANE_FUZZ=ON >/dev/null
  ninja -C "$root/build/fuzz" -j "$(nproc)"
}
