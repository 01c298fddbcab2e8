# Sourced by ./run and ./test: installs the Debian packages that are missing.
# Usage: ensure_packages package...
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

build_packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev libicu-dev
    fonts-noto-cjk fontconfig qt6-translations-l10n)

test_packages=(qt6-qpa-plugins qt6-base-private-dev xvfb xauth xdotool x11-utils openbox wmctrl
    imagemagick cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils clang
    libclang-rt-14-dev g++-mingw-w64-x86-64 dbus-daemon dbus-bin at-spi2-core gir1.2-atspi-2.0
    python3-gi xclip ibus ibus-libpinyin orca speech-dispatcher)

# The Windows part (scripts/windows/), needed where ../shared/windows/ holds Qt and ICU for
# Windows: the MinGW-w64 cross compiler, Qt's host tools, Wine, what its tests drive it
# with, and icupkg, which trims ICU's data to what the program uses.
windows_packages=(g++-mingw-w64-x86-64-posix qt6-base-dev-tools qt6-translations-l10n
    wine wine64 zip unzip xclip nsis icu-devtools python3)
