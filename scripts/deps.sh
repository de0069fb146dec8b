#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need; only what is missing.
set -euo pipefail

packages=(
    # build tools
    build-essential cmake ninja-build ccache pkg-config git python3 clang-format lld
    # certificates of the loopback HTTPS test servers; the download benchmark's peer
    openssl curl
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # compression, images, audio, network, fonts
    zlib1g-dev libbz2-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev
    libflac-dev libmpg123-dev libcurl4-openssl-dev libfreetype-dev libfontconfig-dev
    # windows and drawing
    libsdl2-dev libx11-dev libglew-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri libglx-mesa0
    # headless displays for end-to-end tests
    xvfb xauth xdotool libxtst-dev
    # a window manager, for the end-to-end tests that need one (focus given back when a window closes)
    openbox
    # a decimal-comma locale, so the tests can show that number texts ignore the process locale
    locales-all
    # the outside converter the documentation run turns its HTML page into a PDF with
    wkhtmltopdf
    # fonts the framework uses
    fonts-dejavu-core fonts-dejavu-extra fonts-roboto-unhinted
    # libraries the benchmarks compare against
    libpixman-1-dev libcairo2-dev libfftw3-dev libpugixml-dev libsndfile1-dev libssl-dev
    libpango1.0-dev libglib2.0-dev libsamplerate0-dev libsoxr-dev libmad0-dev
    # the pitch trackers the pitch detector's benchmark compares with
    libaubio-dev
    # the partitioned convolution's peer in its benchmark (GPL: benchmark only)
    libzita-convolver-dev
    # the loudness meters' peer in their tests and benchmark
    libebur128-dev
    # sox's reverb effect through libsox, the networks' peer in their benchmark
    libsox-dev
    # tools that make and check reference audio files in the audio tests
    sox flac lame
    # sound and MIDI: ALSA PCM and sequencer, JACK (its dummy server runs in the device tests),
    # and the MIDI file tools the MIDI file tests check against
    libasound2-dev libjack-jackd2-dev jackd2 midicsv
    # printing: the CUPS command-line client (lp, lpstat, lpoptions) that hands pages to the spooler
    cups-client
)
# The fuzz build (scripts/fuzz.sh, or ZE_FUZZ=1): clang with its sanitizer and libFuzzer runtimes.
if [ "${ZE_FUZZ:-0}" = "1" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
