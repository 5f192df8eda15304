// The real engine on files of 2 GiB and more where a game reads one whole: each is
// refused at once as that file's own failure, and never read in part as if whole. A
// sound that cannot be loaded is named by the files looked for; a damaged picture and a
// font that cannot be loaded are named too, and so is a script that is there but cannot
// be read. A name with a zero byte opens no file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "game_runner.h"
#include "support/sanitizers.h"
#include "support/x_input.h"

namespace {

using Files = std::map<std::string, std::string>;

struct LargeFileCase {
  const char* name;
  const char* path;     // made sparse, its content first
  std::string content;  // a whole file of its kind, which would load alone; empty: the game's
  Files files;
  const char* expected;  // in the log
};

void PrintTo(const LargeFileCase& c, std::ostream* out) { *out << c.name; }

std::string demoFile(const char* name) {
  return ReadFile(std::string(QUARN_SOURCE_DIR "/") + name);
}

class EngineLargeFile : public testing::TestWithParam<LargeFileCase> {};

// At 4 GiB + n a 32-bit length reads as the first n bytes, the whole small file; at
// 2 GiB + n as no length at all, read up to 1 GiB. Sparse files: they take no disk.
TEST_P(EngineLargeFile, IsRefusedAsThatFilesFailure) {
  const LargeFileCase& c = GetParam();
  for (off_t gigabytes : {2, 4}) {
    SCOPED_TRACE(testing::Message() << gigabytes << " GiB");
    GameRun run(c.files);
    // A settings file fails before --noreport is applied: its dump stays in the game's
    // folder.
    ScopedEnv env;
    reportInto(run, &env);
    std::string path = run.Dir() + "/" + c.path;
    if (!c.content.empty()) WriteFile(path, c.content);
    off_t size = (gigabytes << 30) + off_t(ReadFile(path).size());
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    run.Start();
#ifndef QUARN_TEST_SANITIZED
    // Should the file be read whole after all, the game fails instead of the machine.
    rlimit limit = {rlim_t(4) << 30, rlim_t(4) << 30};
    prlimit(run.Pid(), RLIMIT_AS, &limit, nullptr);
#endif
    ASSERT_EQ(run.Wait(), 1) << run.Log();
    EXPECT_NE(run.Log().find(c.expected), std::string::npos) << run.Log();
  }
}

Files game(const std::string& main_lua) { return {{"data/main.lua", main_lua}}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineLargeFile,
    testing::Values(
        LargeFileCase{"Picture", "data/photo.png", demoFile("data/photo_jpg.png"),
                      game("Sprite_Make('photo') TriggerExit()"),
                      "Cannot load the picture data/photo.png"},
        LargeFileCase{"Sound", "data/blip.wav", demoFile("data/blip.wav"),
                      game("PlaySound_Core('blip', 1) TriggerExit()"),
                      "Cannot load the sound data/blip.ogg or data/blip.wav\n"},
        LargeFileCase{"Font", "Vizez.ede", "", game("TriggerExit()"), " - font\n"},
        // Read as its first 7 bytes, the file would ask for the editor, which is not there.
        LargeFileCase{"Settings", "quarn/settings", "editor\n", game("TriggerExit()"),
                      "Invalid settings file quarn/settings: "}),
    [](const testing::TestParamInfo<LargeFileCase>& info) { return std::string(info.param.name); });

// Missing, or there and refused: the files are named before the failure line, which
// names the sound, as a picture's are.
TEST(EngineSoundFile, ThatCannotBeLoadedIsNamedByTheFilesLookedFor) {
  Files missing = game("PlaySound_Core('nope', 1) TriggerExit()");
  Files refused = missing;
  refused["data/nope.ogg"] = "OggS, and no page";
  refused["data/nope.wav"] = "RIFF, and no wave";
  for (const Files* files : {&missing, &refused}) {
    SCOPED_TRACE(files == &missing ? "missing" : "refused");
    GameRun run(*files);
    run.Start();
    ASSERT_EQ(run.Wait(), 1) << run.Log();
    expectInOrder(run.Log(), {"] Cannot load the sound data/nope.ogg or data/nope.wav\n",
                              "] Error at quarn/sounds.cpp:", " - 0\n", "] nope\n"});
  }
}

// A name is a Lua string and may hold any byte, but a file's name cannot hold a zero byte:
// the system would take the name up to it, here a picture or a sound that is there. Such
// a name is the calling script's error, at its line, the name shown escaped; nothing is
// made and the game goes on.
TEST(EngineFileName, WithAZeroByteIsTheScriptsErrorAndOpensNothing) {
  const struct {
    const char* call;
    const char* args;  // in Lua
    const char* kind;
    const char* shown;
  } cases[] = {
      {"Sprite_Make", R"('pic\0x')", "picture", R"(pic\x00x)"},
      {"Texture", R"('pic\0')", "picture", R"(pic\x00)"},
      {"PlaySound_Core", R"('snd\0x', 1)", "sound", R"(snd\x00x)"},
      {"ControlSound_Core", R"('\0snd\\\195\169', 1)", "sound", R"(\x00snd\\\xc3\xa9)"},
  };
  std::string script;
  for (const auto& c : cases)
    script += std::string("print('") + c.call + "', pcall(" + c.call + ", " + c.args + "))\n";
  Files files = game(script + "TriggerExit()");
  files["data/pic"] = tga(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
  files["data/snd"] = demoFile("data/blip.wav");
  GameRun run(files);
  run.Start();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  int line = 0;
  for (const auto& c : cases) {
    std::string expected = std::string("] ") + c.call +
                           "\tfalse\tdata/main.lua:" + std::to_string(++line) + ": the " + c.kind +
                           " name \"" + c.shown + "\" holds a zero byte, which no file name can\n";
    EXPECT_NE(run.Log().find(expected), std::string::npos) << expected << run.Log();
  }
}

// A PNG of chunks; each chunk's checksum right, so that libpng reads what they hold.
std::string pngChunk(const std::string& type, const std::string& data) {
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : type + data) {
    crc ^= c;
    for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return be32(uint32_t(data.size())) + type + data + be32(~crc);
}

// The header of an 8-bit RGBA picture of that size, after the signature.
std::string pngHeader(uint32_t width, uint32_t height) {
  std::string size;
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) size += char(v >> shift);
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         pngChunk("IHDR", size + std::string("\x08\x06\0\0\0", 5));
}

struct DamagedPngCase {
  const char* name;
  std::string content;
};

void PrintTo(const DamagedPngCase& c, std::ostream* out) { *out << c.name; }

class EngineDamagedPng : public testing::TestWithParam<DamagedPngCase> {};

// The library's PNG reader ends the program itself, with its box: the file is named
// first, as a missing one is.
TEST_P(EngineDamagedPng, IsNamedBeforeTheLibrarysBox) {
  GameRun run({{"data/main.lua", "Sprite_Make('broken') TriggerExit()"},
               {"data/broken.png", GetParam().content}});
  run.Start();
  ASSERT_TRUE(run.WaitForLog("Fatal Error: ")) << run.Log();
  ASSERT_TRUE(DismissFatalErrorBox());
  ASSERT_EQ(run.Wait(), 255) << run.Log();
  expectInOrder(run.Log(), {"] Cannot load the picture data/broken.png\n",
                            "Fatal Error: Assertion failed on line #"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineDamagedPng,
    testing::Values(DamagedPngCase{"CutShort", pngHeader(2, 2)},
                    DamagedPngCase{"Huge", pngHeader(1u << 30, 1u << 30) + pngChunk("IEND", "")},
                    DamagedPngCase{"Empty", pngHeader(0, 0) + pngChunk("IEND", "")}),
    [](const testing::TestParamInfo<DamagedPngCase>& info) {
      return std::string(info.param.name);
    });

// Started in a folder that is not a game's, or with a file that is no font: the font
// and the folder it was looked for in are named before the failure line.
TEST(EngineFontFile, ThatCannotBeLoadedIsNamedWithItsFolder) {
  for (const char* content : {"", "no face in here"}) {
    SCOPED_TRACE(*content ? "damaged" : "missing");
    GameRun run(game("TriggerExit()"));
    std::string font = run.Dir() + "/Vizez.ede";
    if (*content)
      WriteFile(font, content);
    else
      std::remove(font.c_str());
    run.Start();
    ASSERT_EQ(run.Wait(), 1) << run.Log();
    std::string named =
        "] Cannot load the font Vizez.ede in " + std::filesystem::canonical(run.Dir()).string() +
        ": " + (*content ? "not a readable scalable font face" : "No such file or directory") +
        "\n";
    expectInOrder(run.Log(), {named.c_str(), "] Error at quarn/core.cpp:", " - font\n"});
  }
}

struct UnreadableScriptCase {
  const char* name;
  const char* path;    // replaced: by a FIFO, else by a link to target
  const char* target;  // nullptr: a FIFO
  std::string expected;
};

void PrintTo(const UnreadableScriptCase& c, std::ostream* out) { *out << c.name; }

class EngineUnreadableScript : public testing::TestWithParam<UnreadableScriptCase> {};

// A script that is there in data/ but is no file Lua can read is the one named, with why,
// although the later places have no copy: not the last place's "No such file".
TEST_P(EngineUnreadableScript, IsNamedWithWhy) {
  const UnreadableScriptCase& c = GetParam();
  GameRun run(game("TriggerExit()"));
  std::string path = run.Dir() + "/" + c.path;
  std::filesystem::remove_all(path);
  if (c.target == nullptr)
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);  // no writer: a read would wait for ever
  else
    ASSERT_EQ(symlink(c.target, path.c_str()), 0);
  run.Start();
  ASSERT_EQ(run.Wait(), 1) << run.Log();
  std::string named = "] " + c.expected + "\n";
  expectInOrder(run.Log(), {"] Error at quarn/lua_host.cpp:", " - 0\n", named.c_str()});
}

const std::string kLoop = std::string(": ") + strerror(ELOOP);

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineUnreadableScript,
    testing::Values(UnreadableScriptCase{"Fifo", "data/main.lua", nullptr,
                                         "cannot open data/main.lua: not a regular file"},
                    UnreadableScriptCase{"LinkLoop", "data/main.lua", "main.lua",
                                         "cannot open data/main.lua" + kLoop},
                    UnreadableScriptCase{"LinkToADevice", "data/main.lua", "/dev/zero",
                                         "cannot open data/main.lua: not a regular file"},
                    UnreadableScriptCase{"WrapFifo", "data/wrap.lua", nullptr,
                                         "cannot open data/wrap.lua: not a regular file"},
                    // A link to nothing is no copy: the last place tried is named.
                    UnreadableScriptCase{"LinkToNothing", "data/main.lua", "gone.lua",
                                         "cannot open main.lua: No such file or directory"},
                    // wrap.lua is the first script looked for.
                    UnreadableScriptCase{"FolderLoop", "data", "data",
                                         "cannot open data/wrap.lua" + kLoop}),
    [](const testing::TestParamInfo<UnreadableScriptCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
