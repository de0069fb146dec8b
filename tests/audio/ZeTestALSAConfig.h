// ZeTestALSAConfig: an ALSA configuration of a test's own, in which "default" writes what it plays to a file.
#pragma once

#include "tests/support/ZeTestSupport.h"

#include <fstream>
#include <string>

/// For its life, ALSA reads the configuration written into the folder (ALSA_CONFIG_PATH): the PCM
/// "default" writes its samples, raw, to PlayedPath() and plays them on a "null" PCM; "null"
/// discards them. No sound card is needed.
class ZeTestALSAConfig
{
public:
    explicit ZeTestALSAConfig(const std::string& folder)
        : m_played(folder + "/played.raw")
        , m_config(folder + "/asound.conf")
    {
        std::ofstream(m_config) << "pcm.!default {\n  type file\n  slave.pcm \"silent\"\n  file \"" << m_played
                                << "\"\n  format \"raw\"\n}\n"
                                   "pcm.silent { type null }\n"
                                   "pcm.null { type null }\n";
    }

    /// The file into which "default" writes what it plays.
    const std::string& PlayedPath() const noexcept { return m_played; }

private:
    std::string m_played;
    std::string m_config;
    ZeTestEnvironment m_environment{"ALSA_CONFIG_PATH", m_config.c_str()};
};
