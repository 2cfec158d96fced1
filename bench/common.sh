# Shared by the benchmark scripts, sourced from the project's root.

# Sets build_dir: the one given, else a Release build made here of the
# targets named; then an absolute path.
release_build() {
  if [ -z "$build_dir" ]; then
    build_dir=build-release
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJOURNEX_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build_dir" -j "$(nproc)" --target "$@" >/dev/null
  fi
  build_dir="$(cd "$build_dir" && pwd)"
}

# Stops the benchmark (exit 2) when a program it needs is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
  done
}

# a / b to three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# A figure of hyperfine's JSON ("mean", "stddev", "median", in seconds) for
# its n-th command: figure NAME FILE N; mean FILE N.
figure() { awk -F"\"$1\": " "/\"$1\"/ { split(\$2, a, \",\"); print a[1] }" "$2" | sed -n "$3p"; }
mean() { figure mean "$1" "$2"; }
