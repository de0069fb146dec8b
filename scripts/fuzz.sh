#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ (or $ZE_FUZZ_DIR), installing
# clang first when it is missing, then runs the named target (or lists them): for example
#   scripts/fuzz.sh ze_expression_fuzz -max_total_time=60 fuzz/corpus/expression
# Not part of CI. ZE_JOBS sets the build's parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZE_FUZZ_DIR:-$root/build-fuzz}"
jobs="${ZE_JOBS:-$(nproc)}"

ZE_FUZZ=1 bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZE_FUZZ=ON -DZE_BUILD_BENCH=OFF -DZE_HEADER_CHECK=OFF
targets=(ze_tree_load_fuzz ze_image_load_fuzz ze_stml_parse_fuzz ze_audio_read_fuzz ze_preset_tree_fuzz ze_layout_fuzz
    ze_style_definition_fuzz ze_network_fuzz ze_filter_fuzz ze_expression_fuzz ze_midi_file_fuzz
    ze_plugin_state_fuzz ze_custom_gui_fuzz ze_gui_definition_fuzz ze_style_load_fuzz ze_package_fuzz
    ze_resource_library_fuzz ze_preset_exchange_fuzz ze_text_codec_fuzz
    ze_device_file_fuzz)
if [ $# -eq 0 ]; then
    cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
    echo "Built: ${targets[*]} (in $build/fuzz)"
    exit 0
fi
target="$1"
shift
cmake --build "$build" --parallel "$jobs" --target "$target"
# The leak check skips what third-party libraries keep for the life of the process (fontconfig's
# configuration, loaded by the first font a unit asks for), as the sanitizer runs of the tests do.
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec "$build/fuzz/$target" "$@"
