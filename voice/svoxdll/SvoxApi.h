// The calls of the speech library "svoxdll.dll" as the program binds them by name: every entry
// point returns 0 for success, handles are 32-bit values and 8-bit texts are zero-terminated.
#pragma once

#include <cstdint>


using SvoxHandle = std::uint32_t;
using SvoxResult = std::int32_t;

// The output callbacks run on the thread that synthesizes, during the synthesis calls.
using SvoxAudioCallback = void (*)(std::uint32_t, std::uint32_t, const std::int16_t* samples, std::uint32_t count);
using SvoxMarkerCallback = void (*)(std::uint32_t, std::uint32_t, const char* name, std::uint32_t value);

// Text outputs of the info calls are buffers of this many bytes.
constexpr std::uint32_t kSvoxTextBytes = 200;

using SvoxInitialize = SvoxResult (*)(const char* init, SvoxHandle* system);
using SvoxTerminate = SvoxResult (*)(SvoxHandle* system);
using SvoxLoadLingware = SvoxResult (*)(SvoxHandle system, const char* options, const char* fileName,
                                        SvoxHandle* lingware);
using SvoxUnloadLingware = SvoxResult (*)(SvoxHandle system, SvoxHandle* lingware);
using SvoxNewEngine = SvoxResult (*)(SvoxHandle system, const char* options, SvoxHandle* engine);
using SvoxCloseEngine = SvoxResult (*)(SvoxHandle system, SvoxHandle* engine);
using SvoxNewChannel = SvoxResult (*)(SvoxHandle engine, const char* voiceName, SvoxHandle* channel,
                                      std::uint32_t* sampleRate);
using SvoxCloseChannel = SvoxResult (*)(SvoxHandle engine, SvoxHandle* channel);
using SvoxSetOutputCallbacks = SvoxResult (*)(SvoxHandle engine, SvoxHandle channel, SvoxAudioCallback audio,
                                              SvoxMarkerCallback marker, std::uint32_t, std::uint32_t);
using SvoxSynthStr = SvoxResult (*)(SvoxHandle engine, SvoxHandle channel, const char16_t* text,
                                    std::uint32_t flags);
using SvoxSynthString = SvoxSynthStr;
using SvoxSynthFinish = SvoxResult (*)(SvoxHandle engine, SvoxHandle channel);
using SvoxAbort = SvoxSynthFinish;
using SvoxResetAbort = SvoxSynthFinish;
using SvoxPutPosMarker = SvoxResult (*)(SvoxHandle engine, SvoxHandle channel, const char* name,
                                        std::uint32_t value);
// Outputs: lingware id text, description text, two numbers, two texts, a number, voice count.
using SvoxGetLingwareInfo = SvoxResult (*)(SvoxHandle system, const char* folder, const char* fileName,
                                           char* lingwareId, char* description, std::uint32_t* version,
                                           std::uint32_t* revision, char* language, char* country,
                                           std::uint32_t* flags, std::uint32_t* voiceCount);
// Outputs: voice name, espeak voice text, four numbers (gender, age, two reserved).
using SvoxGetLingwareVoiceInfo = SvoxResult (*)(SvoxHandle system, const char* lingwareId, std::uint32_t index,
                                                char* voiceName, char* detail, std::uint32_t* gender,
                                                std::uint32_t* age, std::uint32_t* reserved1,
                                                std::uint32_t* reserved2);

