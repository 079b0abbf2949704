// SPDX-License-Identifier: BSD-2-Clause
// The DOS services the programs use, each one INT 21h function that DOS 3.3
// already has. Each returns false when DOS sets the carry flag; `error`
// then holds DOS's error code where the caller needs it.
#pragma once

#include <cstdint>

// 3Dh, AL = 0: open an existing file for reading.
bool dosOpen(const char* name, std::uint16_t& handle);
// 3Eh.
bool dosClose(std::uint16_t handle);
// 3Fh: up to `count` bytes; `delivered` is 0 at the end of the file.
bool dosRead(std::uint16_t handle, void* buffer, std::uint16_t count, std::uint16_t& delivered);
// 40h: fewer bytes than asked for means the disk is full.
bool dosWrite(std::uint16_t handle, const void* data, std::uint16_t count, std::uint16_t& written);
// 42h: `origin` 0 from the start, 1 from the read position, 2 from the end;
// `position` is the new read position.
bool dosSeek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset, std::uint32_t& position);
// 4400h: the handle's device information word; bit 7 set for a device.
bool dosDeviceInfo(std::uint16_t handle, std::uint16_t& info);
// 4300h: the attributes of a name; `error` 2 or 3 when nothing has it.
bool dosAttributes(const char* name, std::uint16_t& attributes, std::uint16_t& error);
// 4Ch: ends the program; the status reaches ERRORLEVEL.
[[noreturn]] void dosExit(std::uint8_t status);

inline constexpr std::uint16_t kDeviceBit = 0x80;
inline constexpr std::uint16_t kDirectoryAttribute = 0x10;
