# The 32-bit lane: a small Debian system with 32-bit Wine, booted in qemu.
#
# The host kernel may run no 32-bit code at all, but Debian's stock amd64 kernel
# can, and qemu's software emulation boots it anywhere. The guest's root is an
# ext4 image made once from Debian's packages and cached; each run boots it with
# its writes thrown away, sees the repository over 9p at the same absolute path
# (so the win32 build's ctest files work unchanged), runs the suite and powers
# off. Source after common.sh.

# Bump when the guest's packages or its init change: a new image is then made.
VM32_VERSION=1
VM32_PACKAGES=(
  linux-image-amd64 mount wine wine32:i386 xvfb x11-utils procps cmake
  fonts-ipafont-gothic fonts-wine locales
)

vm32_dir() { printf '%s/vm32-v%s' "$MIRVANE_CACHE" "$VM32_VERSION"; }

vm32_ready() {
  local d
  d=$(vm32_dir)
  [ -f "$d/root.img" ] && [ -f "$d/vmlinuz" ] && [ -f "$d/initrd.img" ] && [ -f "$d/prefix.done" ]
}

# The init of the guest: mounts what the suite needs and hands over to the
# guest script in the shared repository, so changing that script needs no new
# image. Whatever happens, the machine powers off at the end.
vm32_init_script() {
  cat <<'EOF'
#!/bin/bash
# mirvane-init: the guest's only process tree; powers off when done.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
mount -t proc proc /proc 2>/dev/null
mount -t sysfs sys /sys 2>/dev/null
mount -t devtmpfs dev /dev 2>/dev/null
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
hostname mirvane32
repo=$(sed -n 's/.*mirvane\.repo=\([^ ]*\).*/\1/p' /proc/cmdline)
script=$(sed -n 's/.*mirvane\.script=\([^ ]*\).*/\1/p' /proc/cmdline)
args=$(sed -n 's/.*mirvane\.args=\([^ ]*\).*/\1/p' /proc/cmdline | tr , ' ')
mkdir -p "$repo"
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=mmap repo "$repo"; then
  echo "mirvane-init: running $repo/$script"
  bash "$repo/$script" $args </dev/null
  echo "mirvane-init: guest script exited with $?"
  sync
  umount "$repo"
else
  echo "mirvane-init: could not mount the repository at $repo"
fi
sync
mount -o remount,ro / 2>/dev/null
echo o >/proc/sysrq-trigger
sleep 60
EOF
}

# Makes the guest image from Debian's packages (the host's apt sources) and
# its Wine prefix, unless the cached ones are there. Making the root needs root
# for the chroot (as_root).
vm32_build_image() {
  local root=$1 d
  d=$(vm32_dir)
  [ -f "$d/root.img" ] || vm32_make_root
  # A 32-bit prefix takes minutes to make under emulation: it is made once, in
  # the image itself, and every run starts from that state and throws its
  # writes away.
  if [ ! -f "$d/prefix.done" ]; then
    say "making the 32-bit guest's Wine prefix (once)"
    local t0=$SECONDS rc
    mkdir -p "$root/build"
    rm -f "$root/build/win32-prefix.rc"
    vm32_run "$root" tools/lib/vm32-guest.sh prefix "$root/build/win32-prefix-vm.log" 1800 keep ||
      die "the 32-bit guest could not make its Wine prefix"
    rc=$(cat "$root/build/win32-prefix.rc" 2>/dev/null || echo none)
    [ "$rc" = 0 ] || die "the 32-bit guest could not make its Wine prefix ($rc; console: $root/build/win32-prefix-vm.log)"
    touch "$d/prefix.done"
    say "made the 32-bit Wine prefix in $((SECONDS - t0)) s"
  fi
}

vm32_make_root() {
  local d tree codename sources=() f
  d=$(vm32_dir)
  tree="$d/tree"
  mkdir -p "$d"
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -q '^Types: deb$' "$f" && sources+=("$f")
  done
  if grep -qs '^deb ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list >"$d/host.list"
    sources+=("$d/host.list")
  fi
  ((${#sources[@]})) || die "no apt source entry for the 32-bit guest"
  say "making the 32-bit guest's root from Debian's packages (once; cached in $d)"
  local t0=$SECONDS
  as_root rm -rf "$tree"
  as_root mmdebstrap --quiet --variant=apt --architectures=amd64,i386 \
    --include="$(
      IFS=,
      echo "${VM32_PACKAGES[*]}"
    )" \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    --dpkgopt='path-exclude=/usr/share/info/*' \
    --customize-hook='chroot "$1" localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8' \
    "$codename" "$tree" "${sources[@]}" >"$d/mmdebstrap.log" 2>&1 ||
    die "making the 32-bit guest's root failed: $d/mmdebstrap.log"
  vm32_init_script | as_root tee "$tree/sbin/mirvane-init" >/dev/null
  as_root chmod 755 "$tree/sbin/mirvane-init"
  # The kernel and its initramfs boot the guest from outside the image.
  local kernel initrd size
  kernel=$(ls "$tree"/boot/vmlinuz-* | sort -V | tail -n 1)
  initrd=$(ls "$tree"/boot/initrd.img-* | sort -V | tail -n 1)
  as_root cat "$kernel" >"$d/vmlinuz"
  as_root cat "$initrd" >"$d/initrd.img"
  # Room for the files, the Wine prefix (about 600 MB) and what the tests write;
  # the file is sparse.
  size=$(($(as_root du -sm "$tree" | cut -f1) * 5 / 4 + 2048))
  rm -f "$d/root.img.tmp"
  as_root mke2fs -q -t ext4 -L mirvane32 -d "$tree" "$d/root.img.tmp" "${size}M" >/dev/null ||
    die "making the 32-bit guest's image failed"
  as_root chown "$(id -u):$(id -g)" "$d/root.img.tmp"
  mv "$d/root.img.tmp" "$d/root.img"
  as_root rm -rf "$tree"
  say "made the 32-bit guest's root in $((SECONDS - t0)) s"
  # Images of older versions are of no more use.
  local old
  for old in "$MIRVANE_CACHE"/vm32-v*; do
    [ "$old" = "$d" ] || as_root rm -rf "$old"
  done
}

# Boots the guest, which runs the given script of the repository (a path
# relative to it) with the given arguments (comma-separated) and powers off.
# The console shows here and goes to the log. The guest's writes to its own
# disk are thrown away unless the last argument is "keep". Fails when qemu
# fails or the limit (seconds) passes. MIRVANE_VM32_DISK names a raw image
# the guest gets as its second disk (/dev/vdb), its writes kept.
vm32_run() {
  local root=$1 script=$2 args=$3 log=$4 limit=$5 keep=${6:-} d rc snapshot=on
  d=$(vm32_dir)
  [ -f "$d/root.img" ] || die "the 32-bit guest image is missing: run tools/setup"
  [ "$keep" = keep ] && snapshot=off
  set +e
  timeout --kill-after=10 "$limit" qemu-system-x86_64 \
    -machine q35 -accel tcg,thread=multi -cpu max,-smap -smp "${MIRVANE_VM32_SMP:-2}" \
    -m "${MIRVANE_VM32_MEMORY:-2048}" -nodefaults -no-user-config -display none -no-reboot \
    -chardev stdio,id=console,signal=off -serial chardev:console \
    -kernel "$d/vmlinuz" -initrd "$d/initrd.img" \
    -append "console=ttyS0 quiet root=/dev/vda rw panic=-1 init=/sbin/mirvane-init mirvane.repo=$root mirvane.script=$script mirvane.args=$args" \
    -drive "file=$d/root.img,if=virtio,format=raw,snapshot=$snapshot,cache=unsafe" \
    -fsdev "local,id=repo,path=$root,security_model=none" \
    -device "virtio-9p-pci,fsdev=repo,mount_tag=repo" \
    ${MIRVANE_VM32_DISK:+-drive "file=$MIRVANE_VM32_DISK,if=virtio,format=raw,cache=writeback"} \
    -device virtio-rng-pci </dev/null 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  if ((rc == 124 || rc == 137)); then
    say "error: the 32-bit guest did not finish within $limit s (console: $log)"
    return 1
  fi
  if ((rc != 0)); then
    say "error: qemu failed with $rc (console: $log)"
    return 1
  fi
}
