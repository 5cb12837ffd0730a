#pragma once
#include "common/base/AtomicReplace.h"
#include "common/base/ByteReader.h"
#include "exif/ExifTextCodec.h"
#include "exif/ExifTypes.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx::exif {

class IThumbnailEncoder;  // picture decoding/encoding for RebuildThumbnail, supplied by the imaging side

// The EXIF engine: finds the EXIF APP1 segment of a JPEG file, keeps it in its buffer, decodes
// it into the numbered item table (two value sets that alternate per full read) and answers the
// quick queries (shooting date, orientation, thumbnail position). One instance is shared by the
// program; a worker thread creates its own. Every call overwrites the result fields, so callers
// read them right after the call. Nothing here throws or shows a message.
//
// Members are grouped by the files that implement them: ExifInfo.cpp (construction, items),
// ExifSegmentLoader.cpp, ExifEntryValue.cpp, ExifReadInfo.cpp + ExifStandardTags.cpp,
// ExifShotDate.cpp, ExifDictionary.cpp, Maker*.cpp; the writer in ExifWriter*.cpp.
class CExifInfo {
public:
    CExifInfo();
    CExifInfo(const CExifInfo&) = delete;
    CExifInfo& operator=(const CExifInfo&) = delete;

    // ---- Segment buffer and byte order -------------------------------------------------------
    std::vector<std::uint8_t> Segment;    // the APP1 segment as stored, marker included (kSegmentBufferSize bytes)
    std::uint32_t LoadedSize = 0;         // valid bytes in Segment (size of the last segment loaded, 0 = none)
    std::uint16_t ByteOrder = 0x4949;     // "MM" (0x4D4D) = big-endian; anything else little-endian
    std::uint32_t SegmentFilePos = 0;     // file position of the APP1 marker of the last segment loaded; 0 = none
    std::uint32_t SegmentSize = 0;        // size (length + 2) of the segment loaded by the last full read (up to 65,537)
    int LoadResult = 0;                   // result code of the last LoadExifSegment (size, or a load:: code)
    // The segment came from a HEIF file, whose own rotation and mirroring already turn its
    // decoded pixels upright: the EXIF Orientation is then a note, not an instruction, and the
    // orientation queries answer 1 (the item table still shows the stored value).
    bool ContainerTurnsPixels = false;
    // The file the last segment was loaded from, as it was then: a rewrite of that file refuses
    // to go on when another program has replaced or changed it since.
    std::string LoadedPath;
    base::FileIdentity LoadedIdentity;

    bool IsBigEndian() const { return ByteOrder == 0x4D4D; }
    // Sets the order from the TIFF header at position 10 (little-endian when the segment is shorter).
    void SetByteOrderFromSegment();
    // Bounds-checked view of the loaded bytes in the current byte order.
    base::ByteReader Reader() const { return base::ByteReader(Segment.data(), LoadedSize, IsBigEndian()); }
    // Bounds-checked writer over the whole buffer (the writer may grow the segment up to its size).
    base::ByteWriter Writer() { return base::ByteWriter(Segment.data(), Segment.size(), IsBigEndian()); }
    // Numbers at a buffer position in the current order; 0 when the position lies outside the segment.
    std::uint16_t GetWord(std::uint64_t pos) const { return Reader().read16(pos).value_or(0); }
    std::uint32_t GetLong(std::uint64_t pos) const { return Reader().read32(pos).value_or(0); }
    // Stores in the current order inside the buffer; false when the position lies outside it.
    bool PutWord(std::uint64_t pos, std::uint16_t v) { return Writer().write16(pos, v); }
    bool PutLong(std::uint64_t pos, std::uint32_t v) { return Writer().write32(pos, v); }

    // Directories found by the last full read, as buffer positions (TIFF offset + 10); 0 = none.
    std::uint32_t Ifd0Pos = 0;
    std::uint32_t Ifd1Pos = 0;        // first IFD after IFD0 in the chain
    std::uint32_t ExifIfdPos = 0;
    std::uint32_t InteropIfdPos = 0;  // shown only, never walked
    std::uint32_t GpsIfdPos = 0;      // shown only, never walked
    std::uint32_t MakerNotePos = 0;   // start of the maker-note data
    std::uint32_t MakerNoteLength = 0;
    std::uint32_t OwnRecordSize = 0;  // size of the Zoma record at the end of the segment, 0 = none

    // ---- Loading ---------------------------------------------------------------------------
    static bool IsJpegExt(std::string_view ext);
    static bool IsJpegFileName(std::string_view fileName);
    bool HasExifSegment(const std::string& fileName);
    // Size of the segment loaded into Segment (> 0), or load::kShortRead, kNoExifSegment,
    // kNotJpeg (extension or first two bytes), kCannotOpen. HEIF and WebP files (by extension)
    // give their EXIF block as such a segment (ContainerExif.h), for reading.
    int LoadExifSegment(const std::string& fileName);
    // The same scan over a JPEG held in memory (no extension check; never load::kCannotOpen).
    int LoadExifSegmentFromMemory(std::span<const std::uint8_t> jpeg);

    // ---- Entry decoding --------------------------------------------------------------------
    std::string ValueText;    // text of the last GetEntryValue (UTF-8)
    double ValueNumber = 0;   // first component of the last GetEntryValue
    bool ValuePresent = false; // the last GetEntryValue had a valid type and its data inside the segment
    // Decodes the 12-byte entry at buffer position entryPos; out-of-line data lie at
    // tiffBase + offset. Returns the component count, 0 when the type is invalid or the data
    // lie outside the segment (then the entry counts as absent).
    int GetEntryValue(std::uint64_t entryPos, int rationalMode, std::int64_t tiffBase, const char* numberFormat);
    static int TypeSize(std::uint16_t type);

    // ---- Item table --------------------------------------------------------------------------
    std::array<ExifItem, kExifItemCount + 1> Items;  // index = item number; [0] unused
    int CurrentSet = 1;                              // value set 1 or 2 filled by the last full read

    int SetIndex() const { return CurrentSet - 1; }
    bool ItemHasValue(int item) const;
    // Value text of the current set; lang kLangEnglish / kLangChinese; empty without a value.
    const std::string& ItemValue(int item, int lang) const;
    // By value: most callers hand over texts they have just made.
    void SetItemValue(int item, std::string english, std::string chinese);
    void SetItemValue(int item, const std::string& both) { SetItemValue(item, both, both); }
    // Sets both defaults; an empty second one clears it.
    void SetItemDefault(int item, const std::string& first, const std::string& second = {});

    // ---- Picture-level results -----------------------------------------------------------------
    bool HasExif = false;
    bool PrevHasExif = false;
    std::uint16_t MakerCode = kMakerNone;
    std::int32_t OrientationValue = 0;
    std::int32_t ThumbPos = -1;       // from GetShotDateTime: thumbnail position in Segment
    std::int32_t ThumbFilePos = -1;   // the same as a file position
    std::int32_t ThumbRest = -1;      // segment size minus the thumbnail's TIFF offset
    std::int32_t ThumbLength = -1;    // JPEGInterchangeFormatLength seen next to it, -1 unknown
    std::string CameraMake;
    std::string CameraModel;
    std::string OwnRecordComment;

    // ---- Reads -------------------------------------------------------------------------------
    void ReadExifInfo(const std::string& fileName);
    void ReadExifInfoFromMemory(std::span<const std::uint8_t> jpeg);
    // Shooting date "YYYY/MM/DD HH:MM:SS" or empty. segmentSize 0 loads the file first; otherwise
    // the segment already in the buffer (of that size) is used.
    void GetShotDateTime(const std::string& fileName, bool wantThumbnail, std::string& result,
                         int segmentSize = 0, bool wantMakeModel = false);
    void GetShotDateTimeFromMemory(std::span<const std::uint8_t> jpeg, bool wantThumbnail, std::string& result,
                                   bool wantMakeModel = false);
    // Orientation 1..8, -1 when absent or no EXIF; without a name the loaded segment is used.
    // The turn the decoded picture still needs: 1 for HEIF (ContainerTurnsPixels).
    int GetOrientation(const std::string& fileName);
    int GetOrientation();
    // Size of the Zoma record at the end of the segment (0 = none) and its fields.
    int ReadOwnRecord(ZomaRecord& record, std::span<const std::uint8_t> segment, std::uint32_t segmentSize);
    void GetPictureDateText(std::string& result) const;
    int GetCurrentOrientation() const;
    // Brand code for a Make / Model pair (0 when none of the known brands).
    static std::uint16_t MakerCodeFor(std::string_view make);

    // ---- Display options (kept by the panel; set here to their start values) ---------------
    bool NotDefHL = true;
    bool DispAllItem = false;
    bool ChangeHighlight = false;
    int NameLang = 2;   // 1 English, 2 Chinese
    int ValueLang = 2;

    // ---- Writer (ExifWriter*.cpp) --------------------------------------------------------------
    int MakeEmptyExifSegment(std::span<std::uint8_t> buffer);
    void FindThumbnail(std::span<const std::uint8_t> buffer, ThumbnailLocation& location);
    bool SetOrientationAndResolution(std::span<std::uint8_t> exifData, int orientation, int resolution);
    // Sets the orientation (1..8) of a segment in buffer[0, segmentSize), giving IFD0 an
    // Orientation entry when no directory of the chain has one. IFD0 is then copied with the new
    // entry in tag order to the end of the TIFF data (before the own record, which moves behind
    // it) and the TIFF header points at the copy; nothing else moves, so every offset stays
    // valid. Returns the segment size (unchanged when an entry was there), or -1 when the
    // segment has no whole IFD0 or the copy would not fit the buffer or kMaxWrittenSegmentSize;
    // then the buffer is as it was.
    int AddOrientationEntry(std::span<std::uint8_t> buffer, std::uint32_t segmentSize, int orientation);
    DateFieldResult SetDateTimeOriginal(std::span<std::uint8_t> buffer, const std::string& dateText);
    int AppendOwnRecord(std::span<std::uint8_t> buffer, std::uint32_t start, const ZomaRecord& record);
    int WriteExifSegment(const std::string& sourceFile, const std::string& targetFile, std::uint32_t segmentSize,
                         std::span<const std::uint8_t> buffer);
    // Why the last WriteExifSegment failed, for a person ("" after success): the system's text
    // (no space left, permission ...) or ours (read-only file, changed by another program).
    std::string LastWriteReason;
    ThumbnailRebuildResult RebuildThumbnail(const std::string& fileName, IThumbnailEncoder& maker, bool loadFromFile,
                                            bool resetOrientation);

    // A write group. While one is open, WriteExifSegment writes each new file completely beside
    // its target and starts sending it to the disk, but flushes and renames it only when the
    // group is committed (on its own after kWriteGroupSize files). By then the data of the whole
    // group is on its way, so the flushes share journal commits instead of paying one each. Every
    // file is still flushed before it replaces its target. A source or target that is already
    // waiting in the group commits the group first.
    static constexpr std::size_t kWriteGroupSize = 16;
    void BeginWriteGroup();
    // Flushes and renames every waiting file and closes the group; returns the targets (as they
    // were given to WriteExifSegment) whose replacement failed after all.
    std::vector<std::string> CommitWriteGroup();

    // ---- Text ----------------------------------------------------------------------------------
    ExifTextCodec TextCodec;  // picture bytes <-> UTF-8
    // Bytes above code 31 of raw, decoded to UTF-8 (control bytes and zeros dropped).
    std::string PrintableText(std::span<const std::uint8_t> raw);

    // ---- Helpers shared by the decoders ---------------------------------------------------------
    // Date text rule: trimmed, shorter than 10 -> empty, 5th and 8th characters -> "/", and the
    // empty dates "0000/00/00 00:00:00" / "    /  /     :  :  " -> empty.
    static std::string DateText(std::string_view raw);
    static std::string Trim(std::string_view s);
    static std::string UpperAscii(std::string_view s);
    // "0x" + upper-case hexadecimal with at least 4 digits.
    static std::string HexText(std::uint32_t v);
    // First byte position of `pattern` in Segment[from, to), or -1.
    std::int64_t FindInSegment(std::string_view pattern, std::uint64_t from, std::uint64_t to) const;
    // Runs the brand detection on the current Make / Model items.
    void DetectMaker();

private:
    // Files of the open write group, waiting to be flushed and renamed.
    struct PendingWrite {
        base::AtomicReplace file;
        int replacedFd = -1;          // the file being replaced, held open until its rename
        base::FileIdentity replaced;  // what the target was when its new content was made
        std::string given;            // as passed in
    };
    struct WriteGroup {
        bool open = false;
        bool raisedLowSpace = false;  // this group met a full disk: one file at a time until it ends
        std::vector<PendingWrite> pending;
        std::vector<std::string> failed;
        WriteGroup() = default;
        // A copied engine starts without a group: the waiting files belong to the original.
        WriteGroup(const WriteGroup&) {}
        WriteGroup& operator=(const WriteGroup&) { return *this; }
        ~WriteGroup();
    };
    WriteGroup Group;
    void CommitPendingWrites();
    void endLowSpace();
    // Commits the group first when the file is waiting in it, so it is read in its new state.
    void CommitIfPending(const base::FileIdentity& file);

    void BuildDictionary();
    void BeginFullRead();
    void DecodeLoadedSegment(int size);
    void WalkIfd0Chain();
    void WalkExifSubIfd(std::uint64_t pos);
    void DecodeStandardEntry(std::uint64_t entryPos, bool inIfd0, bool inExifIfd);
    void ApplyOwnRecordOverride();
    void ShotDateFromLoaded(int size, bool wantThumbnail, bool wantMakeModel, std::string& result);
    int OrientationFromLoaded();
};

} // namespace kx::exif
