# Sourced by the scripts that build, find or unpack Qt and ICU for Windows: the names of
# the archives this recipe makes, each carrying a hash of the files that make it, so that an
# archive is only ever taken for the recipe that built it.
windows_sdk_recipe=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Outside the clone, so that a fresh clone and every worktree share one build.
windows_sdk_cache=${EDITOR_WINDOWS_SDK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/text-editor-windows-sdk}

# The first 12 hex digits of SHA-256 over the named recipe files, names included.
windows_recipe_hash() {
    local file
    for file in "$@"; do
        printf '== %s\n' "$file"
        cat "$windows_sdk_recipe/$file"
    done | sha256sum | cut -c1-12
}

windows_qt_archive=qt-6.4.2-mingw64-$(windows_recipe_hash debian-source.sh \
    mingw-w64-x86_64.cmake build-qt).tar.xz
windows_icu_archive=icu-72.1-mingw64-$(windows_recipe_hash debian-source.sh build-icu).tar.xz
