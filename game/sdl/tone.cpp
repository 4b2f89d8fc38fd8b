// The speaker: a band-limited square tone through SDL's audio, at the player's volume.
#include <algorithm>

#include "platform_sdl.h"

namespace qav {

void SdlPlatform::SetVolume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
  ApplyVolume();
}

void SdlPlatform::SetMuted(bool muted) {
  muted_ = muted;
  ApplyVolume();
}

// Only the level changes: a beep still takes its time, since the game's timing counts on it.
void SdlPlatform::ApplyVolume() {
  const float level = muted_ ? 0.0f : kToneLevel * static_cast<float>(volume_) / 100.0f;
  if (!audio_) {
    tone_.SetVolume(level);
    return;
  }
  SDL_LockAudioDevice(audio_);
  tone_.SetVolume(level);
  SDL_UnlockAudioDevice(audio_);
}

void SdlPlatform::OpenAudio() {
  if (audio_ || audioFailed_) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 10 ms: a 100 ms beep starts and stops on time
  want.callback = &SdlPlatform::AudioCallback;
  want.userdata = this;
  auto tryOpen = [&]() -> bool {
    if (!audioInit_) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      audioInit_ = true;
    }
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    return audio_ != 0;
  };
  if (!tryOpen()) {
    // No sound hardware: SDL does not fall back by itself, so play silently on its dummy driver.
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInit_ = false;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!tryOpen()) {
      if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audioInit_ = false;
      audioFailed_ = true;  // the game goes on without a speaker
      return;
    }
  }
  tone_ = SquareTone(have.freq);
  ApplyVolume();
  SDL_PauseAudioDevice(audio_, 0);
}

void SdlPlatform::CloseAudio() {
  if (audio_) SDL_CloseAudioDevice(audio_);
  audio_ = 0;
  if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioInit_ = false;
}

void SdlPlatform::AudioCallback(void* self, Uint8* stream, int len) {
  auto* p = static_cast<SdlPlatform*>(self);
  p->tone_.Fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

void SdlPlatform::Sound(uint16_t hz) {
  if (muted_ && !audio_) return;  // silent from the start: no sound device is needed
  OpenAudio();
  if (!audio_) return;
  SDL_LockAudioDevice(audio_);
  tone_.SetFrequency(hz);
  SDL_UnlockAudioDevice(audio_);
}

void SdlPlatform::NoSound() {
  if (!audio_) return;
  SDL_LockAudioDevice(audio_);
  tone_.SetFrequency(0);
  SDL_UnlockAudioDevice(audio_);
}

}  // namespace qav
