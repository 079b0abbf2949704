// SPDX-License-Identifier: BSD-2-Clause
// The INT 21h calls. The program has one segment for code, data and stack,
// so a near pointer's offset is all DOS needs in DX; DS already holds the
// segment. DOS keeps every register it does not answer in.
#include "dos_calls.h"

#include <cstdint>

namespace {

struct Registers {
    std::uint16_t ax, bx, cx, dx;
};

std::uint16_t offsetOf(const void* pointer)
{
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// One call of DOS; false when it sets the carry flag.
bool callDos(Registers& r)
{
    bool failed;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 :
                 : "memory");
    return !failed;
}

}  // namespace

bool dosOpen(const char* name, std::uint16_t& handle)
{
    Registers r{0x3D00, 0, 0, offsetOf(name)};
    bool opened = callDos(r);
    handle = r.ax;
    return opened;
}

bool dosClose(std::uint16_t handle)
{
    Registers r{0x3E00, handle, 0, 0};
    return callDos(r);
}

bool dosRead(std::uint16_t handle, void* buffer, std::uint16_t count, std::uint16_t& delivered)
{
    Registers r{0x3F00, handle, count, offsetOf(buffer)};
    bool read = callDos(r);
    delivered = read ? r.ax : 0;
    return read;
}

bool dosWrite(std::uint16_t handle, const void* data, std::uint16_t count, std::uint16_t& written)
{
    Registers r{0x4000, handle, count, offsetOf(data)};
    bool wrote = callDos(r);
    written = wrote ? r.ax : 0;
    return wrote;
}

bool dosSeek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset, std::uint32_t& position)
{
    auto distance = static_cast<std::uint32_t>(offset);
    Registers r{static_cast<std::uint16_t>(0x4200 | origin), handle,
                static_cast<std::uint16_t>(distance >> 16), static_cast<std::uint16_t>(distance)};
    bool moved = callDos(r);
    position = static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
    return moved;
}

bool dosDeviceInfo(std::uint16_t handle, std::uint16_t& info)
{
    Registers r{0x4400, handle, 0, 0};
    bool answered = callDos(r);
    info = r.dx;
    return answered;
}

bool dosAttributes(const char* name, std::uint16_t& attributes, std::uint16_t& error)
{
    Registers r{0x4300, 0, 0, offsetOf(name)};
    bool found = callDos(r);
    attributes = r.cx;
    error = found ? 0 : r.ax;
    return found;
}

void dosExit(std::uint8_t status)
{
    Registers r{static_cast<std::uint16_t>(0x4C00 | status), 0, 0, 0};
    callDos(r);
    __builtin_unreachable();
}
