#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ (or
# $JOURNEX_FUZZ_BUILD_DIR) and runs them one after another.
#
#   scripts/fuzz.sh [--coverage] [SECONDS] [TARGET...]
#
# SECONDS per target (default 300); TARGETs default to all of them. Each
# target starts from its seed corpus in fuzz/corpus and grows a working
# corpus in the build folder; anything it finds goes to
# build-fuzz/findings/TARGET/. With --coverage, the seeds and the grown
# corpus are then replayed by a build with clang's source coverage
# (build-fuzz-cov/), and the lines covered in the target's folder of the
# core are printed. Installs clang, libFuzzer and llvm when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
coverage=0
if [ "${1:-}" = "--coverage" ]; then
  coverage=1
  shift
fi
seconds="${1:-300}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(decoder journal_file settings sync transfer filter)
fi
build_dir="${JOURNEX_FUZZ_BUILD_DIR:-build-fuzz}"
scripts/setup.sh clang libclang-rt-14-dev llvm

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DJOURNEX_FUZZ=ON -DJOURNEX_WITH_QT=OFF -DJOURNEX_BUILD_TESTS=OFF -DJOURNEX_BUILD_BENCH=OFF
cmake --build "$build_dir" -j "$(nproc)"

# Inputs as long as a whole journal image, or a whole transfer on the line.
declare -A max_len=([decoder]=16000 [transfer]=20000)
# The part of the core each target reads bytes into.
declare -A folder=([decoder]=src/journal [journal_file]="src/files src/journal/journal_table.cpp"
                   [settings]=src/settings [sync]="src/archive src/journal/timestamp.cpp"
                   [transfer]=src/link [filter]=src/filter)

found=0
if ((seconds > 0)); then
  for target in "${targets[@]}"; do
    corpus="$build_dir/corpus/$target"
    findings="$build_dir/findings/$target"
    mkdir -p "$corpus" "$findings"
    options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
             -artifact_prefix="$findings/")
    if [ -f "fuzz/$target.dict" ]; then options+=(-dict="fuzz/$target.dict"); fi
    if [ -n "${max_len[$target]:-}" ]; then options+=(-max_len="${max_len[$target]}"); fi
    echo "== fuzz_$target for $seconds s"
    log="$build_dir/fuzz_$target.log"
    status=0
    "$build_dir/fuzz/fuzz_$target" "${options[@]}" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 ||
      status=$?
    grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|ERROR|SUMMARY' "$log" || true
    if ((status != 0)); then
      echo "fuzz_$target stopped with a finding (status $status): see $log and $findings"
      found=1
    fi
  done
fi

if ((coverage)); then
  cov_dir="${build_dir}-cov"
  cmake -S . -B "$cov_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DJOURNEX_WITH_QT=OFF -DJOURNEX_BUILD_BENCH=OFF -DJOURNEX_DROP_UNUSED_CODE=OFF \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping"
  for target in "${targets[@]}"; do
    cmake --build "$cov_dir" -j "$(nproc)" --target "fuzz_${target}_replay"
    inputs=("fuzz/corpus/$target")
    for extra in "fuzz/regressions/$target" "$build_dir/corpus/$target"; do
      if [ -d "$extra" ]; then inputs+=("$extra"); fi
    done
    LLVM_PROFILE_FILE="$cov_dir/$target.profraw" "$cov_dir/fuzz/fuzz_${target}_replay" \
      "${inputs[@]}" 2>/dev/null
    llvm-profdata merge -o "$cov_dir/$target.profdata" "$cov_dir/$target.profraw"
    echo "== coverage of ${folder[$target]} by fuzz_$target's corpus"
    llvm-cov report "$cov_dir/fuzz/fuzz_${target}_replay" -instr-profile="$cov_dir/$target.profdata" \
      ${folder[$target]}
  done
fi
exit "$found"
