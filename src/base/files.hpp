// Every file of the door is opened through here. DOS names are blind to
// letter case and Linux names are not, so an exact name that is absent falls
// back to an existing file whose name differs only in case. Failures become
// the error trap's codes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

// The name to use for `path`: itself when it exists or nothing matches, else
// the one entry of its directory whose name matches in any letter case.
std::string resolveName(std::string_view path);

// The error trap's code for a failed file operation.
int errorCodeFor(int errnoValue);
[[noreturn]] void failWithErrno(int errnoValue);

// Reads text lines in constant memory: a line runs up to its CR, and one LF
// after the CR is skipped, so a bare LF is part of its line. Only a file
// without any CR has its lines ended by LF. A longer line than `longestLine`
// keeps its first bytes only.
class TextReader {
public:
    explicit TextReader(std::string_view path);  // error 53 when missing
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // False at the end of the file.
    bool readLine(std::string& line);
    // Like readLine, but reading past the end is error 62.
    std::string nextLine();

    static constexpr std::size_t longestLine = 32767;

private:
    int get();
    bool holdsCr();
    std::FILE* file_;
    int lineEnd_;
};

// A file read as raw bytes, a buffer at a time; with `sharedLock`, under
// the shared lock of LockedFile, so that no one changes it meanwhile.
class RawReader {
public:
    explicit RawReader(std::string_view path, bool sharedLock = false);  // error 53 when missing
    ~RawReader();
    RawReader(const RawReader&) = delete;
    RawReader& operator=(const RawReader&) = delete;

    // The length when opened.
    std::int64_t length() const { return length_; }
    // Exactly `size` bytes into `buffer`; a file that shrank is error 62.
    std::string_view read(char* buffer, std::size_t size);

private:
    int fd_;
    std::int64_t length_;
};

// Appends `block` with one write, under a whole-file lock. A block that
// fails (a full disk) is cut off again before the error is reported, so the
// file never keeps part of one.
void appendBlock(std::string_view path, std::string_view block);

// Replaces the file's contents without ever leaving it empty or half
// written: a scratch file beside it, then a rename. The file keeps its owner,
// group and mode; a new one gets the mode the umask leaves. A symbolic link
// is kept and the file it leads to replaced, in that file's directory. A file
// the door may not write is an error and is left alone.
void replaceFile(std::string_view path, std::string_view contents);

// The scratch copy of replaceFile: unnamed where the file system allows,
// else, and for the moment before the rename, the file's name, a dot, six
// letters drawn afresh and this. Nothing that stands at a name drawn is
// touched.
inline constexpr char scratchSuffix[] = ".tmp";

// Deletes the scratch copies that rewrites of `path` left behind when they
// were killed between naming the copy and the rename: ordinary files named
// as above for this file alone. Only for a file no one else rewrites, such
// as a node's own drop file, since another's rewrite under way would lose
// its copy. What cannot be deleted stays, as it did.
void removeScratchCopies(std::string_view path);

// replaceFile a piece at a time, for contents too large to hold: the pieces
// go to the scratch file, and commit() puts it in place. Until then readers
// see the old file; a rewrite dropped without commit() leaves nothing.
class FileRewrite {
public:
    explicit FileRewrite(std::string_view path);
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    void write(std::string_view bytes);
    // Written through to the disk, then renamed over the file.
    void commit();

private:
    void abandon();
    std::string name_;
    std::string scratch_;
    int fd_;
};

// The file as it is now, kept under the name `backup` in the same
// directory, replaced at once: a second name of the same file where the file
// system has links, else a copy.
void keepBackup(std::string_view path, std::string_view backup);

// Opens (creating when absent), measures and closes, as the file check does.
// A file absent from a directory the door may not write measures 0.
std::int64_t openAndMeasure(std::string_view path);

// How the door opens its files, for a look ahead at whether it could.
enum class FileUse : std::uint8_t {
    Read,        // read, and there already: TextReader, RawReader
    ReadOrMake,  // read, made when absent: SKYHOL.LCK at a visit
    Append,      // appended to, made when absent: appendBlock
    Update,      // read and written, made when absent: LockedFile
};

// Whether the door could open `path` for `use`: through the links it may
// follow, as an ordinary file, with the rights that use needs. Nothing is
// made, read or written: the file is opened so and closed, and one absent
// where the door would make it asks only that its directory take it.
// Anything but an ordinary file is refused unopened, so no device (a
// caller's line among them) is touched. Throws the error the door's own
// open would meet.
void tryOpening(std::string_view path, FileUse use);

// Deletes an ordinary file; through a symbolic link, the file it leads to.
void removeFile(std::string_view path);

// Which file a descriptor is open on: the same two numbers, the same file,
// whatever has been renamed over its name since.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// How a file several nodes share is locked. A shared lock is never turned
// into an exclusive one in place: two holders doing so at once would wait
// for each other for good, and these locks detect no deadlock. It is given
// back, and the exclusive one taken on a new open.
enum class FileLock : std::uint8_t {
    Exclusive,  // one holder, who may change the file
    Shared,     // any number of holders who only read it
};

// A file of fixed-length records that several nodes share: opened for
// reading and writing (created when absent) under a whole-file lock, held
// until it is closed. A node waits for the lock, never fails on it, though
// its lock waiter may end the visit meanwhile. The lock is an fcntl one,
// which network file systems honour too. A file renamed over the name while
// this one waited (the sysop's tool rewrites the player file so) is opened
// and locked afresh: the lock is always on the file the name stands for.
class LockedFile {
public:
    explicit LockedFile(std::string_view path, FileLock lock = FileLock::Exclusive);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    std::int64_t length() const;
    FileIdentity identity() const;
    // Up to `size` bytes from `offset`; fewer only at the end of the file.
    std::size_t readAt(std::int64_t offset, char* buffer, std::size_t size);
    // A write that fails leaves the file no longer than it was: a record
    // added at the end is there whole or not at all.
    void writeAt(std::int64_t offset, std::string_view bytes);
    // Cuts the file back to its first `length` bytes.
    void truncate(std::int64_t length);
    // Gives the lock back early and keeps the file open for reading, for
    // what is slow to show of it.
    void unlock();
    // Releases the lock; a late write error counts.
    void close();

private:
    int fd_;
};

// Deletes the file only while it is empty, under the lock LockedFile takes,
// so a node never deletes a file another node has just begun to fill.
void removeIfEmpty(std::string_view path);

}  // namespace sky
