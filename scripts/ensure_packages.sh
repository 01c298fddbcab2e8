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
    fonts-noto-cjk fontconfig)

test_packages=(qt6-qpa-plugins xvfb xauth xdotool x11-utils openbox wmctrl imagemagick
    cups cups-client cups-bsd printer-driver-cups-pdf clang libclang-rt-14-dev
    g++-mingw-w64-x86-64 xclip dbus-daemon ibus ibus-libpinyin)
