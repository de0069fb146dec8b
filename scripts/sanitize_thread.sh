#!/usr/bin/env bash
# Builds the test programs whose tests run several threads with ThreadSanitizer (gcc) into
# build-tsan/ (or $ZE_TSAN_DIR) and runs their tests. Not part of CI: a slower, deeper check to run
# by hand. Extra arguments go to ctest; ZE_TSAN_TESTS replaces the regular expression of the tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZE_TSAN_DIR:-$root/build-tsan}"
jobs="${ZE_JOBS:-$(nproc)}"
# The tests that start threads or hand work to other threads: control invalidation and painting,
# message loops, the GUI manager, locks, events, thread pools, translations, the audio queues and the
# meters panel fed from an audio thread; the plug-in blocks processed while another thread sets up
# (the plug-in suites) or changes handler lists (the block roads), the convolution stages, the
# instrument's voices rendered on the worker pool (a voiced modular network's among them), the
# modulators' oscillator tables rebuilt on the GUI side while blocks run, the signal generator's
# band-limited copies read by several threads, the parameter matcher's search thread, the
# low-latency device played through a JACK server to a capture client, the edit player's devices
# running a plug-in while the test waits on them, and the stress test that edits, saves, loads and
# resets states and changes links, bands and modules of every plug-in kind while blocks run.
tests="${ZE_TSAN_TESTS:-PaintTree|MessageLoop|ZeWindows|Lock|Event|Thread|Pool|Translation|Queue|Semaphore|AudioPlugin|BlockRoad|Convolution|IRConvolver|ZeSynthesizerTest|ZeModularVoiceGeneratorTest|ZeLFOShapeHandOverTest|ConcurrentReaders|ZeParameterMatcherTest|ZeMachineLearningWindowTest|ZeSoundCardDeviceJackTest|ZeEditPlayerTest|ZeEditWhileProcessingTest}"
programs=(ze_core_tests ze_io_tests ze_gui_tests ze_platform_tests ze_graphs_tests ze_plugin_tests ze_dsp_tests ze_audio_tests
    ze_hosting_tests ze_synthesis_tests ze_tools_tests)

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZE_BUILD_BENCH=OFF -DZE_HEADER_CHECK=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"
cd "$build"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp"
ctest --output-on-failure --parallel "$jobs" --timeout 900 -R "$tests" -LE e2e "$@"
