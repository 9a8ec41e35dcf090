// Buffered file streams: a caller-owned record with one 512-byte buffer
// (behind which a read stream reads ahead 64 KiB at a time), a line reader,
// buffered writes with CR LF line ends, and the list of open streams so that
// they can be closed together. Block outputs (iol_blockout) write generated
// files in 64 KiB blocks straight to a platform handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lst.h"

constexpr int iol_bufsize = 512;
// What a read stream asks of the platform at once (128 record buffers).
constexpr std::size_t iol_blocksize = 65536;

struct iol_file {
    lst_node link;  // must stay first: a node pointer is the record pointer
    std::int16_t handle;
    std::uint8_t buffer[iol_bufsize];
    std::int16_t count;
    std::int16_t pos;
};

void iol_clear(iol_file* f);
std::int16_t iol_isopen(const iol_file* f);
std::int16_t iol_openr(iol_file* f, const char* name);
std::int16_t iol_openw(iol_file* f, const char* name);
std::int16_t iol_opena(iol_file* f, const char* name);
std::int16_t iol_gets(iol_file* f, char* out, std::uint16_t size);
// Positions are 64-bit: a source of more than 2 GiB is read anywhere.
std::int16_t iol_seek(iol_file* f, std::int64_t position);
std::int16_t iol_write(iol_file* f, const void* data, std::uint16_t n);
std::int16_t iol_flush(iol_file* f);
std::int16_t iol_puts(iol_file* f, const char* text);
std::int16_t iol_nl(iol_file* f);
std::int16_t iol_putline(iol_file* f, const char* text);
std::int16_t iol_close(iol_file* f);
std::int16_t iol_closeall();

// The line reader into a string: the same line rules as iol_gets (ends
// after LF or byte 138, stops before Ctrl-Z); out holds the first keep bytes
// of the line, the rest is passed over without being held. Bytes consumed
// (the whole line), 0 at the end of the input, negative on failure.
std::int64_t iol_getline(iol_file* f, std::string& out, std::size_t keep);

// Raw reading for a scanner that splits lines itself: consumes every byte the
// stream holds unread, reading from the platform first when it holds none,
// up to (not including) a Ctrl-Z, and points *data at them; they stay valid
// until the next operation on the stream. The count of bytes (> 0), 0 at the
// end of the input or at a Ctrl-Z (which stays unconsumed), negative on a read
// failure. The record ends where line-by-line reading of these bytes would
// have left it.
std::int32_t iol_getblock(iol_file* f, const std::uint8_t** data);

// The same, with the line's memory taken through the runtime's allocation
// policy: when there is none for the whole line, the line is still consumed
// and the result is iol_nomem.
constexpr std::int32_t iol_nomem = -2;
std::int32_t iol_getlinechk(iol_file* f, std::string& out);

// ---- block outputs ------------------------------------------------------------
// A generated file written straight to a platform handle: its bytes go out
// as they are given (no CR LF, no 512-byte record), a block whenever one is
// full and the rest at the close, so a big output costs few system calls.
constexpr std::size_t iol_outblock = 65536;
struct iol_blockout {
    int handle = -1;         // -1: not open
    std::size_t count = 0;   // bytes waiting in the block
    char block[iol_outblock];
};
// Appends n bytes, writing out each block as it fills; false when a write
// failed (the bytes that did not go out are dropped).
bool iol_bput(iol_blockout* out, const char* bytes, std::size_t n);
// Writes out what waits and closes; false when either failed. The handle is
// gone either way; a block output that is not open closes at once.
bool iol_bclose(iol_blockout* out);

// Testing aid: the open-stream list.
lst_head* iol_openlist();
