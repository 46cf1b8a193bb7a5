// [Sound]: the PCM devices of every sound card, counted through ALSA, which
// is opened only when the kernel has a card at all.
#include <alsa/asoundlib.h>

#include <string>

#include "platform/linux/dynamic_library.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/readers.h"

namespace veyrant {

namespace lx {

namespace {

// The ALSA calls used here, as pointers filled in at run time. decltype takes each type from
// ALSA's header, so a pointer cannot drift from the declared signature. Call them only when `ok`
// is set.
struct Alsa {
  decltype(&snd_card_next) cardNext = nullptr;
  decltype(&snd_ctl_open) ctlOpen = nullptr;
  decltype(&snd_ctl_close) ctlClose = nullptr;
  decltype(&snd_ctl_pcm_next_device) pcmNextDevice = nullptr;
  decltype(&snd_ctl_pcm_info) pcmInfo = nullptr;
  decltype(&snd_pcm_info_malloc) infoMalloc = nullptr;
  decltype(&snd_pcm_info_free) infoFree = nullptr;
  decltype(&snd_pcm_info_set_device) setDevice = nullptr;
  decltype(&snd_pcm_info_set_subdevice) setSubdevice = nullptr;
  decltype(&snd_pcm_info_set_stream) setStream = nullptr;
  bool ok = false;
};

const Alsa& AlsaLibrary() {
  // A local static is initialised once, even with several threads, so a failed binding is kept as
  // well.
  static const Alsa alsa = [] {
    const DynamicLibrary lib("libasound.so.2");
    Alsa api;
    // The chain stops at the first symbol that does not bind and leaves `ok` false, so an
    // incomplete set is never used.
    api.ok = lib.Bind("snd_card_next", api.cardNext) && lib.Bind("snd_ctl_open", api.ctlOpen) &&
             lib.Bind("snd_ctl_close", api.ctlClose) &&
             lib.Bind("snd_ctl_pcm_next_device", api.pcmNextDevice) &&
             lib.Bind("snd_ctl_pcm_info", api.pcmInfo) &&
             lib.Bind("snd_pcm_info_malloc", api.infoMalloc) &&
             lib.Bind("snd_pcm_info_free", api.infoFree) &&
             lib.Bind("snd_pcm_info_set_device", api.setDevice) &&
             lib.Bind("snd_pcm_info_set_subdevice", api.setSubdevice) &&
             lib.Bind("snd_pcm_info_set_stream", api.setStream);
    return api;
  }();
  return alsa;
}

// The PCM devices of all cards that offer the direction.
uint32_t CountPcmDevices(snd_pcm_stream_t stream) {
  if (!HasSoundCards("")) return 0;
  const Alsa& alsa = AlsaLibrary();
  if (!alsa.ok) return 0;
  snd_pcm_info_t* info = nullptr;
  if (alsa.infoMalloc(&info) < 0) return 0;
  uint32_t count = 0;
  // ALSA starts its walk at -1 and sets -1 again after the last card; the device loop works the
  // same way.
  int card = -1;
  while (alsa.cardNext(&card) == 0 && card >= 0) {
    snd_ctl_t* control = nullptr;
    const std::string name = "hw:" + std::to_string(card);
    // A card that does not open is skipped, and the walk goes on from its number.
    if (alsa.ctlOpen(&control, name.c_str(), 0) < 0) continue;
    int device = -1;
    while (alsa.pcmNextDevice(control, &device) == 0 && device >= 0) {
      alsa.setDevice(info, static_cast<unsigned>(device));
      alsa.setSubdevice(info, 0);
      alsa.setStream(info, stream);
      // The query fails for a direction the device lacks. With device 0 offering both and device 3
      // playback only, playback counts 2 and capture 1.
      if (alsa.pcmInfo(control, info) == 0) ++count;
    }
    alsa.ctlClose(control);
  }
  alsa.infoFree(info);
  return count;
}

}  // namespace

bool HasSoundCards(const std::string& root) {
  // The kernel gives each card a control node such as controlC0, so a folder listing answers
  // without loading ALSA.
  for (const std::string& name : FolderEntries(root + "/dev/snd"))
    if (name.starts_with("controlC")) return true;
  return false;
}

}  // namespace lx

uint32_t LinuxPlatform::waveOutGetNumDevs() { return lx::CountPcmDevices(SND_PCM_STREAM_PLAYBACK); }
uint32_t LinuxPlatform::waveInGetNumDevs() { return lx::CountPcmDevices(SND_PCM_STREAM_CAPTURE); }

}  // namespace veyrant
