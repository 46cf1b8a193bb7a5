#include "fake_platform.h"

#include "platform/port_buffer.h"

namespace veyrant::testing {

namespace {

class FakeDrive : public Drive {
public:
  FakeDrive(FakeDriveData data, std::vector<std::string>& calls)
      : data_(std::move(data)), calls_(calls) {}

  int32_t DriveType() override { return Ask("DriveType"), data_.type; }
  bool IsReady() override { return Ask("IsReady"), data_.ready; }
  std::string DriveLetter() override { return Ask("DriveLetter"), data_.letter; }
  std::string FileSystem() override { return Ask("FileSystem"), data_.fileSystem; }
  int32_t SerialNumber() override { return Ask("SerialNumber"), data_.serial; }
  double TotalSize() override { return Ask("TotalSize"), data_.totalSize; }
  double FreeSpace() override { return Ask("FreeSpace"), data_.freeSpace; }
  std::string VolumeIdentity() override { return Ask("VolumeIdentity"), data_.volume; }

private:
  void Ask(const std::string& property) {
    calls_.push_back("Drive." + property);
    if (property == data_.failingProperty) throw RuntimeError(property + " cannot be read");
  }
  FakeDriveData data_;
  std::vector<std::string>& calls_;
};

class FakePrinter : public Printer {
public:
  explicit FakePrinter(FakePrinterData data) : data_(std::move(data)) {}
  std::string DeviceName() override { return Ask(), data_.deviceName; }
  std::string DriverName() override { return Ask(), data_.driverName; }

private:
  void Ask() const {
    if (data_.failing) throw RuntimeError("printer property cannot be read");
  }
  FakePrinterData data_;
};

}  // namespace

std::vector<std::unique_ptr<Drive>> FakePlatform::Drives() {
  Log("Drives");
  if (drivesRaise) drivesRaise();
  std::vector<std::unique_ptr<Drive>> list;
  for (const auto& d : drives) list.push_back(std::make_unique<FakeDrive>(d, calls));
  return list;
}

std::vector<std::unique_ptr<Printer>> FakePlatform::Printers() {
  Log("Printers");
  if (printersRaise) printersRaise();
  std::vector<std::unique_ptr<Printer>> list;
  for (const auto& p : printers) list.push_back(std::make_unique<FakePrinter>(p));
  return list;
}

int32_t FakePlatform::EnumPortsA(const char* name, uint32_t, std::byte* buffer, uint32_t cbBuf,
                                 uint32_t& cbNeeded, uint32_t& cReturned) {
  Log("EnumPortsA");
  portServers.emplace_back(name == nullptr ? std::nullopt : std::optional<std::string>(name));
  std::vector<PortTexts> texts;
  for (const auto& p : ports)
    texts.push_back(
        {p.nullName ? nullptr : p.name.c_str(), p.monitor.c_str(), p.description.c_str(), p.type});
  const std::size_t needed = PortBufferSize(texts);
  cbNeeded = static_cast<uint32_t>(needed);
  if (buffer == nullptr || cbBuf < needed || portsSecondCallFails) return 0;
  LayOutPorts(texts, buffer);
  cReturned = static_cast<uint32_t>(ports.size());
  return 1;
}

const HostEnt* FakePlatform::gethostbyname(const char*) {
  Log("gethostbyname");
  if (hostByNameRaise) hostByNameRaise();
  if (!hostAddress) return nullptr;
  hostAddressBytes_.assign(hostAddress->begin(), hostAddress->end());
  hostAddressList_ = {hostAddressBytes_.data(), nullptr};
  hostEnt_ = HostEnt{};
  hostEnt_.h_addrtype = 2;
  hostEnt_.h_length = static_cast<int16_t>(hostAddressBytes_.size());
  hostEnt_.h_addr_list = hostAddressList_.data();
  if (hostAddress->empty()) hostAddressList_[0] = nullptr;  // a record with no address
  return &hostEnt_;
}

std::string FromDoubleByteAnsi(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      text += static_cast<char>(b);
    } else if (i + 1 < bytes.size() && b == 0x81 && bytes[i + 1] == 0x41) {
      text += "\xC3\x84";
      ++i;
    } else if (i + 1 < bytes.size() && b == 0x82 && bytes[i + 1] == '\xA0') {
      text += "\xE3\x81\x82";
      ++i;
    } else {
      text += "\xEF\xBF\xBD";
      if (i + 1 < bytes.size()) ++i;
    }
  }
  return text;
}

std::string ToDoubleByteAnsi(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\xC3\x84") {
      bytes += "\x81\x41";
      ++i;
    } else if (text.substr(i, 3) == "\xE3\x81\x82") {
      bytes += "\x82\xA0";
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

}  // namespace veyrant::testing
