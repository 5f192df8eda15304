// The sound layer over OpenAL Soft. Each channel is an OpenAL source; every buffer is
// 16-bit stereo (mono is doubled) and played with direct channels, so a sample reaches
// the output at exactly its channel volume times the master volume. Sounds kept
// compressed are decoded into a short queue of buffers that Update refills.
#include "SoundSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "SoundDecode.h"
#include "SoundStderrHold.h"

namespace {

constexpr SoundChannelId kNoChannel = 0;
constexpr int kMaxChannels = 4095;
// Bounds the queue of a decoded sound, which takes one entry for each time it plays: at most 1024.
constexpr int kMaxLoopCount = 1023;
constexpr int kLoopbackRate = 44100;
constexpr int kDefaultChunk = 1024;
// Four buffers of 4096 frames hold 16384 frames, about 370 ms at 44.1 kHz: the longest gap between
// two Updates that a full queue can bridge.
constexpr int kStreamBuffers = 4;
constexpr int kStreamFrames = 4096;  // about 93 ms a buffer at 44.1 kHz
// The clocked output never catches up more than this after a stall: time is skipped.
constexpr int64_t kMaxCatchUpMicro = 500000;

SoundLayerSettings gSettings;
// One counter serves sounds and channels of all systems. Because ids grow, a lower channel id also
// means an earlier start, which PlaySound and Busy rely on.
uint32_t gNextId = 1;

uint32_t NewId() {
  uint32_t id = gNextId++;
  // On wrapping round, 0 is skipped, as it marks a free channel.
  if (gNextId == 0) gNextId = 1;
  return id;
}

int64_t SteadyMicro() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Written as !(v > 0) and not v <= 0 because every comparison with NaN is false.
float ClampVolume(float v) { return !(v > 0) ? 0.0f : v > 1 ? 1.0f : v; }  // NaN is silence

// The right sample is at offset channels - 1: for mono that is the left one again, for stereo the
// second of the pair. Frame 3 reads in[3] twice or in[6] and in[7].
void ToStereo(const int16_t* in, int frames, int channels, std::vector<int16_t>* out) {
  out->resize(size_t(frames) * 2);
  for (int i = 0; i < frames; i++) {
    (*out)[2 * i] = in[i * channels];
    (*out)[2 * i + 1] = in[i * channels + channels - 1];
  }
}

// Exactly one of buffer and compressed is set in a stored clip, and PlaySound chooses its path by
// compressed. loop_count is read when a play starts, so changing it leaves playing channels alone.
struct Clip {
  ALuint buffer = 0;                                       // decoded at once
  std::shared_ptr<const std::vector<uint8_t>> compressed;  // else decoded while playing
  int loop_count = 0;
};

// The source is made once and reused by one sound after another; id tells which play it now
// belongs to. A channel with an id of 0 has no stream and no buffer attached.
struct Channel {
  ALuint source = 0;
  ALuint buffers[kStreamBuffers] = {};  // made on the first stream the channel plays
  SoundChannelId id = 0;                // 0: free
  SoundId sound = 0;
  bool is_paused = false;
  float volume = 1;
  std::unique_ptr<SoundStream> stream;
  int loops_left = 0;  // streams: -1 forever
  // Set when decoding has nothing more to give; buffers queued earlier may still be playing then.
  bool stream_ended = false;
};

// The layout and the count must agree: the renderer writes count floats a frame, and RenderClocked
// sizes its scratch buffer by it. For 5.1, 1024 frames take 6144 floats.
ALCint LoopbackChannels(SoundSpeakerMode mode, int* count) {
  switch (mode) {
    case kSpeakerModeMono:
      *count = 1;
      return ALC_MONO_SOFT;
    case kSpeakerModeQuad:
      *count = 4;
      return ALC_QUAD_SOFT;
    case kSpeakerModeSurround:
    case kSpeakerMode5Point1:
      *count = 6;
      return ALC_5POINT1_SOFT;
    case kSpeakerMode7Point1:
      *count = 8;
      return ALC_7POINT1_SOFT;
    default:
      *count = 2;
      return ALC_STEREO_SOFT;
  }
}

}  // namespace

// A new system copies the output, clock and version when it is constructed, so these must be set
// before Create. failed_inits is read, and counted down, at each Init.
void SetSoundLayerSettings(const SoundLayerSettings& settings) { gSettings = settings; }
const SoundLayerSettings& GetSoundLayerSettings() { return gSettings; }

struct SoundSystem::Impl {
  SoundOutput output = kSoundOutputAuto;
  int64_t (*clock)() = SteadyMicro;
  unsigned version = kSoundLayerVersion;
  SoundSpeakerMode speaker_mode = kSpeakerModeStereo;
  unsigned chunk = kDefaultChunk;

  ALCdevice* device = nullptr;
  bool is_loopback = false;
  ALCcontext* context = nullptr;
  bool is_initialized = false;
  int rate = 0, output_channels = 0;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  // Frames rendered since clock_start, or skipped after a stall: the position that RenderClocked
  // compares with the clock.
  int64_t clock_start = 0, frames_rendered = 0;

  // Sized once in StartContext and not resized while the system runs, so the Channel pointers from
  // Find and Busy stay valid.
  std::vector<Channel> channels;
  std::map<SoundId, Clip> sounds;
  float master_volume = 1;
  bool master_paused = false;
  // Work space shared by all channels, overwritten at each Fill. alBufferData copies the samples,
  // so nothing has to last beyond that call.
  std::vector<int16_t> decoded, stereo;
  std::vector<float> scratch;

  // OpenAL calls act on the current context, which is shared by the whole process. Another system
  // may have made its own current, so the public methods bind before they touch a source or
  // buffer.
  void Bind() {
    if (context != nullptr && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
  bool OpenDevice();
  bool OpenLoopback();
  void CloseOutput();
  SoundResult StartContext(int max_channels);

  Channel* Find(SoundChannelId id);
  bool IsBusy(Channel& c);
  void Retire(Channel& c);
  void Apply(Channel& c);
  int ReadStream(Channel& c, int16_t* to, int max_frames);
  bool Fill(Channel& c, ALuint buffer);
  void Refill(Channel& c);
  void RefillStreams();
  void RenderClocked();
  std::vector<Channel*> Busy();
};

bool SoundSystem::Impl::OpenDevice() {
  // GetDriverCaps may have opened the device already, and Init then uses that one. After a failed
  // Init the pointer is null again, so a second try opens it anew.
  if (device == nullptr) {
    StderrHold hold;
    device = alcOpenDevice(nullptr);
    hold.Release(device != nullptr);
  }
  is_loopback = false;
  return device != nullptr;
}

bool SoundSystem::Impl::OpenLoopback() {
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  // Both functions belong to an extension and are looked up at run time; if either is absent there
  // is no loopback, and Init reports an output error.
  render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (open == nullptr || render == nullptr) return false;
  device = open(nullptr);
  is_loopback = true;
  return device != nullptr;
}

void SoundSystem::Impl::CloseOutput() {
  // The order is fixed: a context must not be current when it is destroyed, and a device cannot be
  // closed while it still has a context.
  if (context != nullptr) {
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    context = nullptr;
  }
  if (device != nullptr) alcCloseDevice(device);
  device = nullptr;
}

SoundResult SoundSystem::Impl::StartContext(int max_channels) {
  // All sources asked for are stereo, as every buffer is. HRTF is turned off because it would
  // filter the mix and samples would no longer reach the output unchanged.
  std::vector<ALCint> attributes = {ALC_MONO_SOURCES, 0,        ALC_STEREO_SOURCES, max_channels,
                                    ALC_HRTF_SOFT,    ALC_FALSE};
  if (is_loopback) {
    ALCint layout = LoopbackChannels(speaker_mode, &output_channels);
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(device, "alcIsRenderFormatSupportedSOFT"));
    // A speaker mode the renderer cannot produce fails here, before a context exists, which lets
    // the caller choose another mode and call Init again.
    if (supported == nullptr || !supported(device, kLoopbackRate, layout, ALC_FLOAT_SOFT))
      return kSoundErrOutput;
    attributes.insert(attributes.end(),
                      {ALC_FREQUENCY, kLoopbackRate, ALC_FORMAT_CHANNELS_SOFT, layout,
                       ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
  } else {
    // The buffer length becomes a refresh rate: 44100 / 1024 gives 43 updates a second. A length
    // above 44100 would give 0, so 1 is the least.
    attributes.insert(attributes.end(), {ALC_REFRESH, std::max(1, kLoopbackRate / int(chunk))});
  }
  // OpenAL reads the attributes in pairs up to a zero.
  attributes.push_back(0);
  context = alcCreateContext(device, attributes.data());
  if (context == nullptr || !alcMakeContextCurrent(context)) return kSoundErrOutput;
  ALCint frequency = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
  rate = is_loopback ? kLoopbackRate : frequency;
  if (!is_loopback) output_channels = 2;

  // Clears any older error, so that the check in the loop sees only what alGenSources did.
  alGetError();
  channels.resize(max_channels);
  for (Channel& c : channels) {
    alGenSources(1, &c.source);
    if (alGetError() != AL_NO_ERROR) return kSoundErrOutput;
    // With the source placed relative to the listener and no rolloff, distance has no effect on
    // the gain: only the channel and master volumes count.
    alSourcei(c.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(c.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(c.source, AL_ROLLOFF_FACTOR, 0.0f);
  }
  alListenerf(AL_GAIN, master_volume);
  return kSoundOk;
}

// Gives the channel only while its play lasts. IsBusy retires a channel that has played out, so a
// lookup can itself free it, and a stale id yields null.
Channel* SoundSystem::Impl::Find(SoundChannelId id) {
  if (id == kNoChannel || !is_initialized) return nullptr;
  Bind();
  for (Channel& c : channels)
    if (c.id == id) return IsBusy(c) ? &c : nullptr;
  return nullptr;
}

// A channel is busy from its play until it is stopped, taken or has played out; a
// stream that ran dry before its end is still busy (Update restarts it).
bool SoundSystem::Impl::IsBusy(Channel& c) {
  // Tested before the source's state: a retired source can still be in the initial state, which
  // would pass for busy below.
  if (c.id == kNoChannel) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(c.source, AL_SOURCE_STATE, &state);
  // Paused and not yet started sources are not in the stopped state, so they stay busy. A stream
  // with more to decode is busy even when its source has stopped.
  if (state != AL_STOPPED || (c.stream != nullptr && !c.stream_ended)) return true;
  Retire(c);
  return false;
}

void SoundSystem::Impl::Retire(Channel& c) {
  // Stopping comes first, since OpenAL refuses to change the buffer of a source that is playing or
  // paused. Setting buffer 0 then empties the whole queue, so the buffers can be reused or
  // deleted.
  alSourceStop(c.source);
  alSourcei(c.source, AL_BUFFER, 0);
  c.id = kNoChannel;
  c.sound = 0;
  c.stream.reset();
}

// What plays is what neither the channel nor the master group holds paused.
void SoundSystem::Impl::Apply(Channel& c) {
  ALint state = AL_STOPPED;
  alGetSourcei(c.source, AL_SOURCE_STATE, &state);
  bool is_wanted = !c.is_paused && !master_paused;
  // A stopped source is left alone: starting it here would replay a sound that has already
  // finished when the group is unpaused. A stream that ran dry is restarted by Refill.
  if (is_wanted && (state == AL_INITIAL || state == AL_PAUSED)) alSourcePlay(c.source);
  if (!is_wanted && state == AL_PLAYING) alSourcePause(c.source);
}

// Fills whole frames, across the loop point for a looping stream, so loops are seamless.
int SoundSystem::Impl::ReadStream(Channel& c, int16_t* to, int max_frames) {
  int got = 0, channel_count = c.stream->GetChannels();
  bool has_rewound = false;
  while (got < max_frames) {
    int n = c.stream->Read(to + got * channel_count, max_frames - got);
    if (n > 0) {
      got += n;
      has_rewound = false;
      continue;
    }
    // has_rewound ends the loop when a rewound stream still gives nothing; an empty or damaged one
    // looping forever would never return. With 1000 frames left and one loop to go, a request for
    // 4096 takes those 1000, rewinds, and takes 3096 from the start.
    if (c.loops_left == 0 || has_rewound || !c.stream->Rewind()) break;
    if (c.loops_left > 0) c.loops_left--;
    has_rewound = true;
  }
  return got;
}

bool SoundSystem::Impl::Fill(Channel& c, ALuint buffer) {
  if (c.stream_ended) return false;
  decoded.resize(size_t(kStreamFrames) * c.stream->GetChannels());
  int frames = ReadStream(c, decoded.data(), kStreamFrames);
  if (frames == 0) {
    // Only a Fill that gets no frames at all marks the end. A last short buffer of, say, 500
    // frames is still queued, and the next call finds the end.
    c.stream_ended = true;
    return false;
  }
  ToStereo(decoded.data(), frames, c.stream->GetChannels(), &stereo);
  alBufferData(buffer, AL_FORMAT_STEREO16, stereo.data(), ALsizei(stereo.size() * 2),
               c.stream->GetRate());
  return true;
}

void SoundSystem::Impl::Refill(Channel& c) {
  ALint processed = 0;
  alGetSourcei(c.source, AL_BUFFERS_PROCESSED, &processed);
  // Only played buffers can be unqueued. Each is refilled and goes to the back of the queue; once
  // the stream has ended it stays out, so the queue drains and the source stops for good.
  for (; processed > 0; processed--) {
    ALuint buffer;
    alSourceUnqueueBuffers(c.source, 1, &buffer);
    if (Fill(c, buffer)) alSourceQueueBuffers(c.source, 1, &buffer);
  }
  // Ran dry (a long frame): play on from what was just queued.
  ALint state = AL_STOPPED, queued = 0;
  alGetSourcei(c.source, AL_SOURCE_STATE, &state);
  alGetSourcei(c.source, AL_BUFFERS_QUEUED, &queued);
  if (state == AL_STOPPED && queued > 0 && !c.is_paused && !master_paused) alSourcePlay(c.source);
}

void SoundSystem::Impl::RefillStreams() {
  for (Channel& c : channels)
    if (c.id != kNoChannel && c.stream != nullptr) Refill(c);
}

// No device: the mix goes nowhere, but at the pace of the clock.
void SoundSystem::Impl::RenderClocked() {
  int64_t elapsed = clock() - clock_start;
  // Worked out from the total time since the start, so the rounding does not add up from one
  // Update to the next.
  int64_t due = elapsed * rate / 1000000;
  int64_t most = kMaxCatchUpMicro * rate / 1000000;
  // After a stall of 2 s at 44100 Hz, 88200 frames are due but at most 22050 are made up: the
  // position jumps from 0 to 66150. With chunks of 1024, 21 are rendered, and the last 546 frames
  // wait for a later Update.
  if (due - frames_rendered > most) frames_rendered = due - most;
  scratch.resize(size_t(chunk) * output_channels);
  while (due - frames_rendered >= int64_t(chunk)) {
    // Streams are refilled before each chunk and not once for all, as a long catch-up could use up
    // what they have queued.
    RefillStreams();
    render(device, scratch.data(), ALCsizei(chunk));
    frames_rendered += chunk;
  }
}

std::vector<Channel*> SoundSystem::Impl::Busy() {
  std::vector<Channel*> busy;
  for (Channel& c : channels)
    if (IsBusy(c)) busy.push_back(&c);
  // Sorted by id, so that the group lists its channels in the order they started, whichever slots
  // they occupy.
  std::sort(busy.begin(), busy.end(), [](Channel* a, Channel* b) { return a->id < b->id; });
  return busy;
}

// --- The system ---------------------------------------------------------------

SoundSystem::SoundSystem() : impl_(new Impl), master_group_(this) {
  impl_->output = gSettings.output;
  if (gSettings.clock_micro != nullptr) impl_->clock = gSettings.clock_micro;
  if (gSettings.version != 0) impl_->version = gSettings.version;
}

SoundSystem::~SoundSystem() {}

SoundResult SoundSystem::Create(SoundSystem** system) {
  if (system == nullptr) return kSoundErrInvalidParam;
  *system = new SoundSystem;
  return kSoundOk;
}

SoundResult SoundSystem::Release() {
  Impl& s = *impl_;
  s.Bind();
  if (s.context != nullptr) {
    // Channels go before sounds: OpenAL does not delete a buffer that a source still holds, and
    // Retire detaches it. A source of 0 or a first buffer of 0 was never made.
    for (Channel& c : s.channels) {
      if (c.source != 0) {
        s.Retire(c);
        alDeleteSources(1, &c.source);
      }
      if (c.buffers[0] != 0) alDeleteBuffers(kStreamBuffers, c.buffers);
    }
    for (auto& entry : s.sounds)
      if (entry.second.buffer != 0) alDeleteBuffers(1, &entry.second.buffer);
  }
  s.CloseOutput();
  // The object ends here, so the caller's pointer is dead after Release.
  delete this;
  return kSoundOk;
}

SoundResult SoundSystem::GetVersion(unsigned* version) {
  if (version == nullptr) return kSoundErrInvalidParam;
  *version = impl_->version;
  return kSoundOk;
}

SoundResult SoundSystem::GetDriverCaps(int driver, unsigned* caps, int* min_frequency,
                                       int* max_frequency, SoundSpeakerMode* speaker_mode) {
  Impl& s = *impl_;
  // Refused after Init, because OpenDevice would change the state of the output in use.
  if (driver != 0 || s.is_initialized) return kSoundErrInvalidParam;
  // The default device is opened here once and kept for Init; without one the mix is
  // emulated in software to no output.
  bool has_device = s.output == kSoundOutputAuto && s.OpenDevice();
  if (caps != nullptr) *caps = has_device ? 0 : kSoundCapsHardwareEmulated;
  if (min_frequency != nullptr) *min_frequency = 1;
  if (max_frequency != nullptr) *max_frequency = 384000;
  if (speaker_mode != nullptr) *speaker_mode = kSpeakerModeStereo;
  return kSoundOk;
}

SoundResult SoundSystem::SetSpeakerMode(SoundSpeakerMode speaker_mode) {
  if (impl_->is_initialized || speaker_mode < kSpeakerModeRaw || speaker_mode > kSpeakerMode7Point1)
    return kSoundErrInvalidParam;
  // Takes effect in StartContext and only for loopback rendering; a real device keeps its own
  // layout.
  impl_->speaker_mode = speaker_mode;
  return kSoundOk;
}

SoundResult SoundSystem::SetDSPBufferSize(unsigned buffer_length, int num_buffers) {
  if (impl_->is_initialized || buffer_length < 64 || buffer_length > 65536 || num_buffers < 2)
    return kSoundErrInvalidParam;
  impl_->chunk = buffer_length;
  return kSoundOk;
}

SoundResult SoundSystem::Init(int max_channels, unsigned flags, void* extra_driver_data) {
  Impl& s = *impl_;
  if (s.is_initialized || max_channels < 1 || max_channels > kMaxChannels)
    return kSoundErrInvalidParam;
  // Makes the next failed_inits calls fail on purpose. With 1, the first Init fails and a second
  // one goes ahead, which exercises a caller's fallback.
  if (gSettings.failed_inits > 0) {
    gSettings.failed_inits--;
    return kSoundErrOutput;
  }
  bool is_open = false;
  if (s.output == kSoundOutputAuto) is_open = s.OpenDevice();
  if (!is_open) {
    // The change lasts: Update now renders by the clock, IsClockedOutput reports it, and a later
    // Init does not look for a device again.
    if (s.output == kSoundOutputAuto) s.output = kSoundOutputClocked;
    is_open = s.OpenLoopback();
  }
  SoundResult result = is_open ? s.StartContext(max_channels) : kSoundErrOutput;
  if (result != kSoundOk) {
    // StartContext may have failed part way, so only the sources it made are deleted, and that
    // while their context still exists. Clearing everything leaves the system ready for another
    // Init.
    for (Channel& c : s.channels)
      if (c.source != 0) alDeleteSources(1, &c.source);
    s.channels.clear();
    s.CloseOutput();
    return result;
  }
  // Taken after the output has started, so the time spent on opening it is not counted as sound to
  // catch up on.
  s.clock_start = s.clock();
  s.frames_rendered = 0;
  s.is_initialized = true;
  return kSoundOk;
}

SoundResult SoundSystem::Update() {
  Impl& s = *impl_;
  if (!s.is_initialized) return kSoundErrInvalidParam;
  s.Bind();
  if (s.output == kSoundOutputClocked) s.RenderClocked();
  // Needed for the clocked output too: when less than one chunk is due, RenderClocked has refilled
  // nothing.
  s.RefillStreams();
  // Called for its side effect: channels that have played out are retired, which frees their
  // decoders.
  for (Channel& c : s.channels) s.IsBusy(c);
  return kSoundOk;
}

bool SoundSystem::IsClockedOutput() const {
  return impl_->is_initialized && impl_->output == kSoundOutputClocked;
}

SoundResult SoundSystem::GetOutputFormat(int* rate, int* channels) {
  if (!impl_->is_initialized) return kSoundErrInvalidParam;
  if (rate != nullptr) *rate = impl_->rate;
  if (channels != nullptr) *channels = impl_->output_channels;
  return kSoundOk;
}

SoundResult SoundSystem::RenderLoopback(float* samples, int frames) {
  Impl& s = *impl_;
  // Only for the loopback output that was asked for; a clocked output uses the same renderer, but
  // Update alone drives it.
  if (!s.is_initialized || s.output != kSoundOutputLoopback || samples == nullptr || frames < 0)
    return kSoundErrInvalidParam;
  s.Bind();
  // In pieces shorter than a stream's queue, so streams never run dry here.
  const int kPiece = kStreamFrames / 2;
  for (int done = 0; done < frames; done += kPiece) {
    s.RefillStreams();
    s.render(s.device, samples + size_t(done) * s.output_channels, std::min(kPiece, frames - done));
  }
  return kSoundOk;
}

// --- Sounds -------------------------------------------------------------------

SoundResult SoundSystem::CreateSound(const void* data, unsigned size, unsigned mode,
                                     SoundId* sound) {
  Impl& s = *impl_;
  if (!s.is_initialized || data == nullptr || sound == nullptr || !(mode & kSoundModeOpenMemory))
    return kSoundErrInvalidParam;
  s.Bind();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  Clip clip;
  // Only Vorbis can stay compressed. Other data falls through and is decoded at once, even when
  // the flag is set.
  if ((mode & kSoundModeCreateCompressed) && IsVorbis(bytes, size)) {
    auto copy =
        std::make_shared<const std::vector<uint8_t>>(bytes, bytes + VorbisExtent(bytes, size));
    // Opened once as a trial and dropped, so that a file which cannot be streamed fails at load
    // and not at its first play.
    if (OpenVorbisStream(copy) == nullptr) return kSoundErrFormat;
    clip.compressed = copy;
  } else {
    SoundPcm pcm;
    bool is_read =
        IsVorbis(bytes, size) ? DecodeVorbis(bytes, size, &pcm) : ReadWav(bytes, size, &pcm);
    if (!is_read) return kSoundErrFormat;
    ToStereo(pcm.samples.data(), int(pcm.samples.size() / pcm.channels), pcm.channels, &s.stereo);
    // An error left by an earlier call would otherwise be taken for a failure of this upload.
    alGetError();
    alGenBuffers(1, &clip.buffer);
    alBufferData(clip.buffer, AL_FORMAT_STEREO16, s.stereo.data(), ALsizei(s.stereo.size() * 2),
                 pcm.rate);
    // Swapping with an empty vector gives the memory back; clear() would keep room for the whole
    // sound.
    std::vector<int16_t>().swap(s.stereo);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &clip.buffer);
      return kSoundErrMemory;
    }
  }
  *sound = NewId();
  s.sounds[*sound] = std::move(clip);
  return kSoundOk;
}

SoundResult SoundSystem::ReleaseSound(SoundId sound) {
  Impl& s = *impl_;
  auto it = s.sounds.find(sound);
  if (it == s.sounds.end()) return kSoundErrInvalidHandle;
  s.Bind();
  // Playing channels are cut off first: their sources hold the buffer, and OpenAL would refuse to
  // delete it.
  for (Channel& c : s.channels)
    if (c.id != kNoChannel && c.sound == sound) s.Retire(c);
  if (it->second.buffer != 0) alDeleteBuffers(1, &it->second.buffer);
  s.sounds.erase(it);
  return kSoundOk;
}

SoundResult SoundSystem::SetSoundLoopCount(SoundId sound, int loop_count) {
  auto it = impl_->sounds.find(sound);
  if (it == impl_->sounds.end()) return kSoundErrInvalidHandle;
  if (loop_count < -1 || loop_count > kMaxLoopCount) return kSoundErrInvalidParam;
  it->second.loop_count = loop_count;
  return kSoundOk;
}

// --- Channels -----------------------------------------------------------------

SoundResult SoundSystem::PlaySound(int channel_index, SoundId sound, bool is_paused,
                                   SoundChannelId* channel) {
  Impl& s = *impl_;
  if (channel != nullptr) *channel = kNoChannel;
  if (!s.is_initialized || channel == nullptr) return kSoundErrInvalidParam;
  if (channel_index != kSoundChannelFree &&
      (channel_index < 0 || channel_index >= int(s.channels.size())))
    return kSoundErrInvalidParam;
  auto it = s.sounds.find(sound);
  if (it == s.sounds.end()) return kSoundErrInvalidHandle;
  const Clip& clip = it->second;
  s.Bind();

  // A free channel, else the one that started longest ago: every sound has one priority.
  Channel* c = nullptr;
  if (channel_index != kSoundChannelFree) {
    c = &s.channels[channel_index];
  } else {
    // The first free channel ends the search. If all are busy, the lowest id wins: among 7, 3 and
    // 9, the channel with 3 is taken over.
    for (Channel& candidate : s.channels) {
      if (!s.IsBusy(candidate)) {
        c = &candidate;
        break;
      }
      if (c == nullptr || candidate.id < c->id) c = &candidate;
    }
  }
  // A channel that IsBusy found free has been retired already; this is for one that is being taken
  // over.
  if (c->id != kNoChannel) s.Retire(*c);

  if (clip.compressed != nullptr) {
    c->stream = OpenVorbisStream(clip.compressed);
    // The channel has no id yet, so a failure here leaves it free.
    if (c->stream == nullptr) return kSoundErrFormat;
    if (c->buffers[0] == 0) alGenBuffers(kStreamBuffers, c->buffers);
    // Counts the repeats after the first pass: 2 plays the stream three times, and -1 never runs
    // down.
    c->loops_left = clip.loop_count;
    c->stream_ended = false;
    // Looping is done by ReadStream. The source must not loop, or its buffers would never count as
    // processed and Refill would get none back.
    alSourcei(c->source, AL_LOOPING, AL_FALSE);
    for (ALuint buffer : c->buffers)
      if (s.Fill(*c, buffer)) alSourceQueueBuffers(c->source, 1, &buffer);
  } else if (clip.loop_count < 0) {
    alSourcei(c->source, AL_BUFFER, ALint(clip.buffer));
    alSourcei(c->source, AL_LOOPING, AL_TRUE);
  } else {
    alSourcei(c->source, AL_LOOPING, AL_FALSE);
    // The same buffer is queued once for each pass, so a loop count of 2 queues it three times and
    // the source stops by itself after the third.
    for (int i = 0; i <= clip.loop_count; i++) alSourceQueueBuffers(c->source, 1, &clip.buffer);
  }
  // Puts a source that an earlier sound left stopped back in the initial state; Apply starts only
  // initial or paused sources, so the sound would stay silent without this.
  alSourceRewind(c->source);
  alSourcef(c->source, AL_GAIN, 1.0f);
  c->id = NewId();
  c->sound = sound;
  c->volume = 1;
  c->is_paused = is_paused;
  // If the channel or the master group is paused, the source stays in the initial state, and the
  // Apply of a later unpause starts it.
  s.Apply(*c);
  *channel = c->id;
  return kSoundOk;
}

SoundResult SoundSystem::StopChannel(SoundChannelId channel) {
  Channel* c = impl_->Find(channel);
  if (c == nullptr) return kSoundErrInvalidHandle;
  impl_->Bind();
  impl_->Retire(*c);
  return kSoundOk;
}

SoundResult SoundSystem::SetChannelVolume(SoundChannelId channel, float volume) {
  Channel* c = impl_->Find(channel);
  if (c == nullptr) return kSoundErrInvalidHandle;
  impl_->Bind();
  c->volume = ClampVolume(volume);
  alSourcef(c->source, AL_GAIN, c->volume);
  return kSoundOk;
}

SoundResult SoundSystem::GetChannelVolume(SoundChannelId channel, float* volume) {
  Channel* c = impl_->Find(channel);
  if (c == nullptr) return kSoundErrInvalidHandle;
  if (volume == nullptr) return kSoundErrInvalidParam;
  *volume = c->volume;
  return kSoundOk;
}

SoundResult SoundSystem::SetChannelPaused(SoundChannelId channel, bool is_paused) {
  Channel* c = impl_->Find(channel);
  if (c == nullptr) return kSoundErrInvalidHandle;
  impl_->Bind();
  // The flag is kept even while the group is paused: unpausing a channel then makes no sound until
  // the group is unpaused as well.
  c->is_paused = is_paused;
  impl_->Apply(*c);
  return kSoundOk;
}

// Gives the channel's own flag, not whether the master group holds it back.
SoundResult SoundSystem::GetChannelPaused(SoundChannelId channel, bool* is_paused) {
  Channel* c = impl_->Find(channel);
  if (c == nullptr) return kSoundErrInvalidHandle;
  if (is_paused == nullptr) return kSoundErrInvalidParam;
  *is_paused = c->is_paused;
  return kSoundOk;
}

// True for paused channels too, as they are still busy. For a sound that is over the result is
// both false and an error code, so callers must treat that error as the normal end.
SoundResult SoundSystem::IsChannelPlaying(SoundChannelId channel, bool* is_playing) {
  if (is_playing == nullptr) return kSoundErrInvalidParam;
  impl_->Bind();
  *is_playing = impl_->Find(channel) != nullptr;
  return *is_playing ? kSoundOk : kSoundErrInvalidHandle;
}

// --- The master group ---------------------------------------------------------

SoundResult SoundSystem::GetMasterChannelGroup(SoundChannelGroup** group) {
  if (!impl_->is_initialized || group == nullptr) return kSoundErrInvalidParam;
  *group = &master_group_;
  return kSoundOk;
}

SoundResult SoundChannelGroup::SetVolume(float volume) {
  SoundSystem::Impl& s = *system_->impl_;
  s.Bind();
  s.master_volume = ClampVolume(volume);
  alListenerf(AL_GAIN, s.master_volume);
  return kSoundOk;
}

SoundResult SoundChannelGroup::GetVolume(float* volume) {
  if (volume == nullptr) return kSoundErrInvalidParam;
  *volume = system_->impl_->master_volume;
  return kSoundOk;
}

SoundResult SoundChannelGroup::SetPaused(bool is_paused) {
  SoundSystem::Impl& s = *system_->impl_;
  s.Bind();
  s.master_paused = is_paused;
  // The channels' own flags are not touched, so one paused by itself stays paused when the group
  // is released.
  for (Channel* c : s.Busy()) s.Apply(*c);
  return kSoundOk;
}

SoundResult SoundChannelGroup::GetPaused(bool* is_paused) {
  if (is_paused == nullptr) return kSoundErrInvalidParam;
  *is_paused = system_->impl_->master_paused;
  return kSoundOk;
}

SoundResult SoundChannelGroup::GetNumChannels(int* count) {
  if (count == nullptr) return kSoundErrInvalidParam;
  system_->impl_->Bind();
  *count = int(system_->impl_->Busy().size());
  return kSoundOk;
}

// The list is built anew at each call, so an index is good only until a channel ends or is
// stopped: after the first of three goes, the old index 1 is index 0.
SoundResult SoundChannelGroup::GetChannel(int index, SoundChannelId* channel) {
  if (channel == nullptr) return kSoundErrInvalidParam;
  system_->impl_->Bind();
  std::vector<Channel*> busy = system_->impl_->Busy();
  if (index < 0 || index >= int(busy.size())) return kSoundErrInvalidParam;
  *channel = busy[index]->id;
  return kSoundOk;
}
