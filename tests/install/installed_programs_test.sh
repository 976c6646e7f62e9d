#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere and checks that the
# moved programs use the data installed beside them, that a copy without it falls back to the
# build tree's, and that the moved game plays a whole bot round on the installed configuration.
# Usage: installed_programs_test.sh BUILD_DIR BUILD_ASSETS
set -euo pipefail
build=$1
build_assets=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect_line() {  # output, line
  grep -qxF -- "$2" <<<"$1" || fail "expected the line \"$2\" in: $1"
}

cmake --install "$build" --prefix "$tmp/first" >/dev/null
[ -f "$tmp/first/share/tallino/config/remote-config.json" ] || fail "no shipped data installed"
evaluator=$(find "$tmp/first/lib" -name 'libtallino_evaluator.so' | head -1)
[ -n "$evaluator" ] || fail "the expression evaluator module is not installed"
for file in share/applications/org.tallino.Tallino.desktop share/metainfo/org.tallino.Tallino.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.tallino.Tallino.svg \
  share/icons/hicolor/16x16/apps/org.tallino.Tallino.png \
  share/icons/hicolor/512x512/apps/org.tallino.Tallino.png share/man/man6/tallino.6.gz \
  share/man/man1/tallino-gen.1.gz share/man/man1/tallino-server.1.gz; do
  [ -f "$tmp/first/$file" ] || fail "$file is not installed"
done
desktop-file-validate "$tmp/first/share/applications/org.tallino.Tallino.desktop" ||
  fail "the installed desktop entry does not validate"
expect_line "$("$tmp/first/bin/tallino" --paths)" "assets $tmp/first/share/tallino"

# Another prefix, reached by no path the build knows: the data beside the program still wins.
mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved
expect_line "$("$prefix/bin/tallino" --paths)" "assets $prefix/share/tallino"
"$prefix/bin/tallino-gen" levels --help | grep -qF "$prefix/share/tallino/config/remote-config.json" ||
  fail "tallino-gen's default configuration is not the installed one"

# The moved content tool evaluates through the module installed beside it (the dynamic loader
# names the file it opens).
opened() {  # program: the evaluator module it loads to evaluate a text
  LD_DEBUG=files "$1" eval "3 + 4 * 2" 2>&1 >/dev/null | sed -n 's/.*file=\([^ ]*libtallino_evaluator\.so\).*/\1/p' | head -1
}
[ "$("$prefix/bin/tallino-gen" eval "3 + 4 * 2")" = 11 ] || fail "the moved tallino-gen can't evaluate"
case $(opened "$prefix/bin/tallino-gen") in
  "$prefix"/*) ;;
  *) fail "the moved tallino-gen did not load the module beside it: $(opened "$prefix/bin/tallino-gen")" ;;
esac

# Without the data beside it, a program falls back to the build tree's copy; the evaluator too.
mkdir -p "$tmp/bare/bin"
cp "$prefix/bin/tallino" "$prefix/bin/tallino-gen" "$tmp/bare/bin/"
expect_line "$("$tmp/bare/bin/tallino" --paths)" "assets $build_assets"
case $(opened "$tmp/bare/bin/tallino-gen") in
  "$build"/*) ;;
  *) fail "a tallino-gen without the module beside it did not load the build tree's: $(opened "$tmp/bare/bin/tallino-gen")" ;;
esac

# A clean home: the moved game and content tool work from the installed data alone.
export HOME=$tmp/home
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
(cd "$tmp" && "$prefix/bin/tallino-gen" levels --levels 0 --count 5 --seed 1 --out "$tmp/levels" >/dev/null) ||
  fail "tallino-gen could not generate from the installed configuration"
[ -f "$tmp/levels/level0.json" ] || fail "tallino-gen wrote no level0.json"

out=$("$prefix/bin/tallino" --headless --bot --mode train --level 0) || fail "the bot failed: $out"
solved=$(sed -n 's/^level 0, games solved \([0-9]*\),.*/\1/p' <<<"$out")
[ -n "$solved" ] && [ "$solved" -gt 0 ] || fail "the installed game solved nothing: $out"
echo "installed and moved: $out"
