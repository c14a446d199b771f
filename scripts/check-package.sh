#!/usr/bin/env bash
# Builds the Debian packages from the committed tree, as a packager would from
# a clean checkout, and checks them: lintian (no errors), the files each
# package holds, and, run as root, install with apt, --version and
# --self-check of the installed program, and a purge that leaves none of its
# files behind.
#   NUBIVU_PACKAGE_TESTS=1   run the test suite inside the package build too
#                            (by default the build says nocheck: the suite ran
#                            on this tree already)
# The packages land in build-package/ of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in dpkg-buildpackage dh lintian fakeroot; do
  command -v "$tool" >/dev/null || { echo "check-package: $tool is missing (run scripts/setup.sh as root)"; exit 1; }
done

work=$PWD/build-package
rm -rf "$work"
mkdir -p "$work/nubivu"
git archive HEAD | tar -x -C "$work/nubivu"

options="parallel=2"
profiles=()
if [ "${NUBIVU_PACKAGE_TESTS:-0}" != 1 ]; then
  options="nocheck $options"
  profiles=(-P nocheck)
fi
# Repeated runs build from the same folder, so a compiler cache set up the
# Debian way serves them.
if [ -d /usr/lib/ccache ]; then
  export PATH=/usr/lib/ccache:$PATH CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=true
fi
(
  cd "$work/nubivu"
  if [ "$(id -u)" = 0 ] && ! dpkg-checkbuilddeps "${profiles[@]}" 2>/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq "${profiles[@]}" ./ >/dev/null
  fi
  DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -b ${profiles[@]+"-P${profiles[1]}"}
) >"$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log"
  echo "check-package: the package build failed (whole log: build-package/build.log)"
  exit 1
}

failed=0
fail() {
  echo "check-package: $*"
  failed=1
}

version=$(dpkg-parsechangelog -l "$work/nubivu/debian/changelog" -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
program=$work/nubivu_${version}_${arch}.deb
devel=$work/nubivu-plugin-dev_${version}_${arch}.deb
changes=$work/nubivu_${version}_${arch}.changes

echo "=== lintian"
lintian --fail-on error --display-info "$changes" || fail "lintian reports errors"

# Lines of `dpkg -c` that must be there (extended regular expressions).
expect_contents() {
  local deb=$1 listing
  shift
  listing=$(dpkg -c "$deb" | awk '{print $6}')
  for pattern in "$@"; do
    grep -Eq "^\./$pattern\$" <<<"$listing" || fail "$(basename "$deb") lacks $pattern"
  done
  # Nothing of the build tree or the tests.
  if grep -Eq 'spi-plugins|/tst_|/bench|^\./usr/local' <<<"$listing"; then
    fail "$(basename "$deb") holds files of the build tree"
  fi
}
lib=usr/lib/$multiarch
echo "=== contents"
expect_contents "$program" \
  usr/bin/nubivu "$lib/nubivu/nubivu-spihost" "$lib/nubivu/nubivu-spihost32\.exe" \
  "$lib/nubivu/nubivu-spihost64\.exe" \
  "$lib/libnubivu_localmem\.so\.1" \
  "$lib/nubivu/plugins/ifpng\.spi" "$lib/nubivu/plugins/ifgif\.spi" \
  "$lib/nubivu/plugins/iftiff\.spi" "$lib/nubivu/plugins/ifwebp\.spi" \
  usr/share/applications/io\.github\.nubivu\.Nubivu\.desktop \
  usr/share/metainfo/io\.github\.nubivu\.Nubivu\.metainfo\.xml \
  usr/share/mime/packages/io\.github\.nubivu\.Nubivu\.xml \
  usr/share/icons/hicolor/scalable/apps/io\.github\.nubivu\.Nubivu\.svg \
  usr/share/icons/hicolor/48x48/apps/io\.github\.nubivu\.Nubivu\.png \
  usr/share/nubivu/help/contents\.html \
  usr/share/nubivu/samples/lesson\.NV2 \
  usr/share/man/man1/nubivu\.1\.gz \
  usr/share/doc/nubivu/copyright
expect_contents "$devel" \
  usr/include/nubivu/susieplugin\.h usr/include/nubivu/localmem\.h \
  "$lib/libnubivu_localmem\.so" \
  "$lib/pkgconfig/nubivu-plugin\.pc" \
  "$lib/cmake/NubivuPlugin/NubivuPluginConfig\.cmake" \
  "usr/share/doc/nubivu-plugin-dev/plugins\.md(\.gz)?"
# The helpers stay off the users' search path.
if dpkg -c "$program" | awk '{print $6}' | grep -E '^\./usr/bin/.' | grep -vqx '\./usr/bin/nubivu'; then
  fail "more than the program in /usr/bin"
fi
dpkg -c "$program" | awk '{print $6}' | grep -Ev '/$' | sed 's/^/  /' | grep -Ev '/help/.|/samples/pictures/.' || true
echo "  (help pages: $(dpkg -c "$program" | grep -c '/nubivu/help/.*[^/]$'), sample pictures: $(dpkg -c "$program" | grep -c '/samples/pictures/.*[^/]$'))"
dpkg -c "$devel" | awk '{print $6}' | grep -Ev '/$' | sed 's/^/  /'

if [ "$(id -u)" = 0 ]; then
  echo "=== install, run, purge"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "$program" "$devel" >/dev/null || fail "apt-get install failed"
  if dpkg-query -W nubivu >/dev/null 2>&1; then
    out=$(nubivu --version) || fail "nubivu --version failed"
    [ "$out" = "Nubivu ${version%%-*}" ] || fail "nubivu --version says '$out'"
    echo "$out"
    out=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen nubivu --self-check) || fail "nubivu --self-check failed"
    echo "$out"
    grep -q "^help: /usr/share/nubivu/help (.*contents\.html" <<<"$out" || fail "--self-check finds no help pages under /usr"
    grep -Eq "^plug-ins: /$lib/nubivu/plugins \(.*ifpng\.spi" <<<"$out" || fail "--self-check finds no plug-ins under /usr"
    # The triggers registered the file type and the launcher.
    grep -q 'application/x-nubivu-datalist:\*\.nv2' /usr/share/mime/globs2 || fail "the file type is not registered"
    if command -v update-desktop-database >/dev/null; then
      grep -q 'application/x-nubivu-datalist=.*io\.github\.nubivu\.Nubivu\.desktop' \
        /usr/share/applications/mimeinfo.cache || fail "the launcher is not registered for the file type"
    fi
    files=$(dpkg -L nubivu nubivu-plugin-dev)
    apt-get purge -y -qq nubivu nubivu-plugin-dev >/dev/null || fail "apt-get purge failed"
    left=()
    while IFS= read -r path; do
      # Shared folders (/usr/bin, ...) stay; a file or a folder of our own must not.
      if [ -e "$path" ] && { [ ! -d "$path" ] || [[ $path == */nubivu || $path == */NubivuPlugin ]]; }; then
        left+=("$path")
      fi
    done <<<"$files"
    ((${#left[@]} == 0)) || fail "left after purge: ${left[*]}"
    ! grep -q 'x-nubivu-datalist' /usr/share/mime/globs2 || fail "the file type is still registered after purge"
  fi
else
  echo "=== install, run, purge: skipped (not root)"
fi

exit $failed
