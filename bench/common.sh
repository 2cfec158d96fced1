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
