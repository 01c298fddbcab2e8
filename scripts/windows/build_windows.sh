# Sourced by the scripts in scripts/windows/: the cross build of the Windows program with
# MinGW-w64, against the Qt and ICU in ../shared/windows/ unpacked under build/.

windows_shared=${EDITOR_WINDOWS_SHARED:-$PWD/../shared/windows}
windows_sdk=$PWD/build/windows-sdk
windows_build=$PWD/build/windows
windows_qt=$windows_sdk/qt-6.4.2-mingw64
windows_icu=$windows_sdk/icu-72.1-mingw64
# ICU's data with only what the program uses (3.9 MB instead of 31 MB), made from the full
# data by ../shared/windows/trim-icu-data.sh; the package ships it and the Windows test
# programs load it, so that the tests prove the program decodes and breaks text with it.
windows_icu_data=$windows_sdk/icu-data-trimmed/icudt72.dll


# Unpacks Qt and ICU once; a stamp records that an archive was unpacked in full.
unpack_windows_sdk() {
    local archive name
    mkdir -p "$windows_sdk"
    for archive in qt-6.4.2-mingw64 icu-72.1-mingw64; do
        name=$windows_sdk/$archive
        [ -f "$name.unpacked" ] && [ "$name.unpacked" -nt "$windows_shared/$archive.tar.xz" ] \
            && continue
        rm -rf "$name" "$name.unpacked"
        tar xJf "$windows_shared/$archive.tar.xz" -C "$windows_sdk" || return 1
        touch "$name.unpacked"
    done
    if [ ! -f "$windows_icu_data" ] || [ "$windows_icu_data" -ot "$windows_icu.unpacked" ] \
        || [ "$windows_icu_data" -ot "$windows_shared/trim-icu-data.sh" ]; then
        mkdir -p "$(dirname "$windows_icu_data")"
        "$windows_shared/trim-icu-data.sh" "$windows_icu/bin/icudt72.dll" "$windows_icu_data" \
            >/dev/null || { rm -f "$windows_icu_data"; return 1; }
    fi
}

# Configures build/windows; CTest runs its test programs through Wine. -O1 keeps the cross
# build short on small machines.
configure_windows_build() {
    cmake -S . -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DEDITOR_BENCH=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$windows_qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DEDITOR_MINGW_ICU_ROOT="$windows_icu" -DEDITOR_MINGW_ICU_DATA="$windows_icu_data" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/windows/run_under_wine" >/dev/null
}
