#!/usr/bin/env bash
# scripts/check-layers and scripts/check-links fail on the faults they are there for, and name
# them: each case breaks one thing in a copy and expects a failure that says so. The copy is checked
# whole first, so that a failure is the fault's and not the copy's.
# Arguments: the source folder and the build folder.
set -uo pipefail
source=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# expect_failure WHAT PATTERN COMMAND...: COMMAND must fail and say PATTERN on standard error.
expect_failure() {
  local what=$1 pattern=$2
  shift 2
  local said
  if said=$("$@" 2>&1 >/dev/null); then
    echo "FAIL: $what: passed" >&2
    failures=$((failures + 1))
  elif ! grep -qF -- "$pattern" <<<"$said"; then
    echo "FAIL: $what: failed without naming the fault (\"$pattern\"): $said" >&2
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

# A copy of the sources the include check reads: the table, the README and every source folder.
fresh_copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=./tests -cf - . | tar -C "$scratch/tree" -xf -
}

fresh_copy
if ! "$source/scripts/check-layers" "$scratch/tree" >/dev/null; then
  echo "FAIL: the untouched copy does not pass check-layers" >&2
  exit 1
fi

echo '#include "tools/content/content.h"' >>"$scratch/tree/tools/png/png_file.cpp"
expect_failure "a writer includes the generator above it" "tools/png/png_file.cpp" \
  "$source/scripts/check-layers" "$scratch/tree"

fresh_copy
echo '#include "capture/capture.h"' >>"$scratch/tree/render/renderer.cpp"
expect_failure "the renderer includes the capture" "render/ may not include capture/capture.h" \
  "$source/scripts/check-layers" "$scratch/tree"

fresh_copy
rm -r "$scratch/tree/tools/qscene"
expect_failure "a folder of the table is gone" "tools/qscene/ is not there" \
  "$source/scripts/check-layers" "$scratch/tree"

fresh_copy
mkdir "$scratch/tree/tools/qnew"
echo 'int main() {}' >"$scratch/tree/tools/qnew/qnew.cpp"
expect_failure "a folder with sources has no line" "tools/qnew/ holds sources but has no line" \
  "$source/scripts/check-layers" "$scratch/tree"

fresh_copy
sed -i 's/^| `scene\/` | \(.*\) | scene, library, platform |$/| `scene\/` | \1 | scene, library, platform, render |/' "$scratch/tree/README.md"
expect_failure "the README's code map says otherwise" "the code map says scene/" \
  "$source/scripts/check-layers" "$scratch/tree"

expect_failure "no build folder" "not a build folder" "$source/scripts/check-links" "$scratch/nonexistent"

# A copy of the build's objects: whole it passes; then one folder's objects go missing, or a
# low folder calls into a high one.
mkdir -p "$scratch/build/CMakeFiles"
(cd "$build" && find . -path '*/CMakeFiles/*' -name '*.o' -exec cp --parents -t "$scratch/build" {} +)
if ! "$source/scripts/check-links" "$scratch/build" >/dev/null; then
  echo "FAIL: the untouched copy of the objects does not pass check-links" >&2
  exit 1
fi

mkdir -p "$scratch/build/render/CMakeFiles/wrong.dir"
printf '%s\n' 'struct CaptureOptions;' 'int captureDemo(const CaptureOptions& options, int* stoppedBy);' \
  'int drawWrongWay(const CaptureOptions& options) { return captureDemo(options, nullptr); }' >"$scratch/wrong.cpp"
c++ -c "$scratch/wrong.cpp" -o "$scratch/build/render/CMakeFiles/wrong.dir/wrong.o"
expect_failure "the renderer calls the capture" "render/ uses captureDemo" "$source/scripts/check-links" "$scratch/build"
rm -r "$scratch/build/render/CMakeFiles/wrong.dir"

rm -r "$scratch/build/tools/qscene"
expect_failure "a folder's objects are missing" "no objects built for tools/qscene/" \
  "$source/scripts/check-links" "$scratch/build"

exit $((failures > 0))
