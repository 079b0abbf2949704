// SPDX-License-Identifier: BSD-2-Clause
// The INT 21h calls. The program has one segment for code, data and stack,
// so a near pointer's offset is all DOS needs in DX; DS already holds the
// segment. DOS keeps every register it does not answer in.
#include "dos_calls.h"

bool dosOpen(const char* name, std::uint16_t& handle)
{
    std::uint16_t ax = 0x3D00;
    bool failed;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : "d"(name) : "memory");
    handle = ax;
    return !failed;
}

bool dosClose(std::uint16_t handle)
{
    std::uint16_t ax = 0x3E00;
    bool failed;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : "b"(handle) : "memory");
    return !failed;
}

bool dosRead(std::uint16_t handle, void* buffer, std::uint16_t count, std::uint16_t& delivered)
{
    std::uint16_t ax = 0x3F00;
    bool failed;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "+a"(ax)
                 : "b"(handle), "c"(count), "d"(buffer)
                 : "memory");
    delivered = failed ? 0 : ax;
    return !failed;
}

bool dosWrite(std::uint16_t handle, const void* data, std::uint16_t count, std::uint16_t& written)
{
    std::uint16_t ax = 0x4000;
    bool failed;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "+a"(ax)
                 : "b"(handle), "c"(count), "d"(data)
                 : "memory");
    written = failed ? 0 : ax;
    return !failed;
}

bool dosSeek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset, std::uint32_t& position)
{
    std::uint16_t ax = static_cast<std::uint16_t>(0x4200 | origin);
    std::uint16_t dx = static_cast<std::uint16_t>(offset);
    std::uint16_t cx = static_cast<std::uint16_t>(static_cast<std::uint32_t>(offset) >> 16);
    bool failed;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax), "+d"(dx) : "b"(handle), "c"(cx) : "memory");
    position = static_cast<std::uint32_t>(dx) << 16 | ax;
    return !failed;
}

bool dosDeviceInfo(std::uint16_t handle, std::uint16_t& info)
{
    std::uint16_t ax = 0x4400;
    std::uint16_t dx = 0;
    bool failed;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax), "+d"(dx) : "b"(handle) : "memory");
    info = dx;
    return !failed;
}

bool dosAttributes(const char* name, std::uint16_t& attributes, std::uint16_t& error)
{
    std::uint16_t ax = 0x4300;
    std::uint16_t cx = 0;
    bool failed;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax), "+c"(cx) : "d"(name) : "memory");
    attributes = cx;
    error = failed ? ax : 0;
    return !failed;
}

void dosExit(std::uint8_t status)
{
    asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4C00 | status)) : "memory");
    __builtin_unreachable();
}
