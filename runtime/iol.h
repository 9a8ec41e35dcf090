// Buffered read streams: a caller-owned record with one 512-byte buffer
// (behind which the stream reads ahead 64 KiB at a time), a line reader and
// a raw block reader. The records open are kept on a list, so that a record
// is known to own its handle. Generated files go through the output module
// (out.h).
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

// Every operation takes a caller-owned record. A record is closed (handle
// -1) or open for reading (pos >= 0: the next unread byte of the buffer,
// count the valid bytes).

// Makes the record closed and empty; one that is still open is closed first.
void iol_clear(iol_file* f);
// 1 when the record holds a handle, else 0.
std::int16_t iol_isopen(const iol_file* f);
// Opens the named file for reading (an existing name found ignoring case),
// in binary, and puts the record on the open-stream list. The handle, or -1
// (the record is then not on the list); a record that is open already is
// refused and left as it is.
std::int16_t iol_openr(iol_file* f, const char* name);
// Reads one line: the bytes up to and including LF or byte 138, stopping
// before a Ctrl-Z (which is never consumed). out gets at most size-1 of
// them and a NUL. The bytes consumed (the whole line, at most INT16_MAX), 0
// at the end of the input or at a Ctrl-Z, -1 when a read fails (count and
// pos as before; out terminated).
std::int16_t iol_gets(iol_file* f, char* out, std::uint16_t size);
// Moves a read stream to an absolute position (64-bit: a source of more
// than 2 GiB is read anywhere) and empties its buffer; 0, or -1.
std::int16_t iol_seek(iol_file* f, std::int64_t position);
// Releases the handle and takes the record off the list. 0, or -1 when the
// close failed (the handle is released all the same); a closed record
// gives 0.
std::int16_t iol_close(iol_file* f);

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
