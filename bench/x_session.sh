# Sourced by bench/real_open and bench/peer_open: a release build of the editor and its
# benchmark, an X server of their own (Xvfb with openbox), and the open of a document
# through the editor's "文件" → "打开" dialog. BENCH_EDITOR names another build of the editor
# to time instead (one built from an older commit, say).
source scripts/ensure_packages.sh
ensure_packages "${build_packages[@]}" qt6-qpa-plugins xvfb xauth xdotool x11-utils openbox
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DEDITOR_TESTS=OFF >/dev/null
cmake --build build/bench -j2 --target editor_bench text_editor >/dev/null
bench=build/bench/bench/editor_bench
editor=${BENCH_EDITOR:-build/bench/text_editor}

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb on the first free display, and openbox on it.
start_x_session() {
    local display=90
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
        display=$((display + 1))
    done
    export DISPLAY=":$display"
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
}

# Waits until the process is idle.
settle() {
    QT_QPA_PLATFORM=offscreen "$bench" --time-until-idle "$1" 0 true >/dev/null
    sleep 0.3
}

# Resident memory of a process now, in MB.
rss_mb() {
    awk '/^VmRSS:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$1/status"
}

# True while the process shows its open dialog.
dialog_shown() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        case "$(xdotool getwindowname "$window" 2>/dev/null)" in
            Open | 打开) return 0 ;;
        esac
    done
    return 1
}

# Starts a fresh editor, opens the document through its open dialog and prints "wall_ms
# cpu_ms minor_faults peak_rss_mb rss_before_mb rss_after_mb", timed from the Return that
# accepts the path until the editor has grown by growth MB and is idle. The editor is
# ended afterwards.
# Usage: open_through_dialog document growth_mb
open_through_dialog() {
    local document=$1 growth=$2 pid main line
    QT_QPA_PLATFORM=xcb LANG=C.UTF-8 "$editor" >/dev/null 2>&1 &
    pid=$!
    pids+=("$pid")
    main=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^文本编辑器$' | head -1)
    settle "$pid"
    # "文件" is the first title of the menu bar; "打开" its second item.
    xdotool mousemove --window "$main" 18 10 click 1
    sleep 0.3
    xdotool key Down Down Return
    for _ in $(seq 100); do
        dialog_shown "$pid" && break
        sleep 0.1
    done
    settle "$pid"
    xdotool type --delay 5 "$document"
    settle "$pid"
    # The dialog's completer may pop up under the name field and take the first Return.
    for _ in 1 2 3; do
        line=$(QT_QPA_PLATFORM=offscreen "$bench" --time-until-idle "$pid" "$growth" \
            xdotool key Return) || true
        dialog_shown "$pid" || break
    done
    if dialog_shown "$pid"; then
        echo "the open dialog did not close" >&2
        kill "$pid"
        return 1
    fi
    echo "$line $(rss_mb "$pid")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}
