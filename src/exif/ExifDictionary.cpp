/*
 * Fills the engine's item table with each defined item's key name, Chinese title and English and
 * Chinese descriptions, taken from a fixed table whose rows are indexed by item number.
 * BuildDictionary first empties every slot's names, descriptions and the values of the value set
 * chosen by SetIndex(). It then copies each table row into the slot its number selects, so a slot
 * the table does not name keeps empty texts. Missing texts in a row fall back: no Chinese title
 * gives the key itself, no Chinese description gives the English one, and no English description
 * leaves both descriptions empty. The CExifInfo constructor calls BuildDictionary, so the texts
 * exist before any file is read.
 */
#include "exif/ExifInfo.h"

namespace kx::exif {

namespace {

// One row of the dictionary: the number that picks the slot in Items, and the texts copied into
// that slot.
struct DictEntry {
    // Used directly as the index into Items by BuildDictionary, with no range check there. It must
    // therefore lie inside the Items array. The rows use 1 upward in order with no gaps or
    // repeats, so slot 0 is never filled from this table.
    int number;
    // Copied as KeyName without change; a suffix such as "(Misc)" or "(Maker)" stays part of the
    // key text.
    const char* key;
    // The key is copied in this field's place, so an entry with only a key still shows a non-empty
    // title in both languages.
    const char* zhTitle;   // nullptr: the key name is also the Chinese title
    // When this is null, both Description slots stay as the clearing loop left them, even if
    // zhDesc is set.
    const char* enDesc;    // nullptr: no descriptions
    const char* zhDesc;    // nullptr with enDesc set: the English text serves both
};

// Numbers are stored in the settings by the display configuration; they never change.
const DictEntry kDictionary[] = {
    {1, "ImageDescription", "影像描述", "Describes image.", "照片的简单描述."},
    {2, "Make", "相机厂家", "Manufacturer of the camera.", "照相机的生产厂家."},
    {3, "Model", "相机型号", "Model name of the camera.", "照相机的型号."},
    {4, "Orientation", "拍摄方向", "Orientation of the camera when the picture was taken.", "拍摄时照相机的方向."},
    {5, "XResolution", "Ｘ分辨率", "Display/print resolution of the image in the horizontal direction.", "照片水平方向的显示/打印分辨率."},
    {6, "YResolution", "Ｙ分辨率", "Display/print resolution of the image in the vertical direction.", "照片垂直方向的显示/打印分辨率."},
    {7, "ResolutionUnit", "分辨率单位", "Unit of the X and Y resolutions.", "X和Y分辨率的单位."},
    {8, "Software", "固件版本", "Firmware version of the camera or the software that wrote the image.", "照相机的固件版本或写入照片的软件."},
    {9, "DateTime", "修改时间", "Date/Time the image was last modified.", "照片最后修改的时间."},
    {10, "WhitePoint", "白点色度", "Chromaticity of the white point of the image.", "照片白点的色度."},
    {11, "PrimaryChromaticities", "基色色度", "Chromaticities of the primaries of the image.", "照片三基色的色度."},
    {12, "YCbCrCoefficients", "YCbCr系数", "Coefficients for converting RGB to YCbCr.", "从RGB转换到YCbCr的系数."},
    {13, "YCbCrPositioning", "YCbCr定位", "Position of chrominance samples relative to luminance samples.", "色度采样点相对于亮度采样点的位置."},
    {14, "ReferenceBlackWhite", "黑白点参考值", "Reference values of the black point and the white point.", "黑点和白点的参考值."},
    {15, "Copyright", "版权信息", "Copyright information of the image.", "照片的版权信息."},
    {16, "ExifOffset", "Exif偏移值", "Offset of the Exif sub-directory.", "Exif子目录的偏移值."},
    {17, "ExposureTime", "曝光时间", "Exposure time (reciprocal of shutter speed). Unit is second.", "曝光时间(快门速度的倒数), 单位为秒."},
    {18, "FNumber", "光　　圈", "The actual F-number (F-stop) of the lens when the image was taken.", "拍摄时镜头的实际光圈值."},
    {19, "ExposureProgram", "曝光模式", "Exposure program that the camera used when the image was taken.", "拍摄时照相机使用的曝光程序."},
    {20, "ISOSpeedRatings", "Ｉ Ｓ Ｏ", "CCD sensitivity equivalent to film speed (ISO).", "相当于胶片感光度的CCD感光度(ISO)."},
    {21, "ExifVersion", "Exif版本", "Version of the Exif standard the image follows.", "照片遵循的Exif标准的版本."},
    {22, "DateTimeOriginal", "拍摄时间", "Date/Time of original image taken. This value should not be modified by user program.", "照片拍摄时间, 用户程序应该不修改这一值."},
    {23, "DateTimeDigitized", "数字化时间", "Date/Time the image was digitized.", "照片数字化的时间."},
    {24, "ComponentsConfiguration", "元素配置", "Order of the colour components in the compressed data.", "压缩数据中颜色分量的顺序."},
    {25, "CompressedBitsPerPixel", "压 缩 率", "Average compression ratio of the JPEG image.", "JPEG照片的平均压缩率."},
    {26, "ShutterSpeed", "快门速度", "Shutter speed used when the image was taken.", "拍摄时使用的快门速度."},
    {27, "Aperture(APEX)", "光圈(APEX)", "Lens aperture in APEX units.", "以APEX单位表示的镜头光圈."},
    {28, "Brightness", "亮　　度", "Brightness of the subject in APEX units.", "以APEX单位表示的被摄物亮度."},
    {29, "ExposureBias", "曝光补偿", "Exposure bias (compensation) in EV.", "以EV为单位的曝光补偿值."},
    {30, "MaxApertureValue", "最大光圈", "Maximum aperture (smallest F-number) of the lens.", "镜头的最大光圈(最小F值)."},
    {31, "SubjectDistance", "物体距离", "Distance to the focused subject.", "到对焦物体的距离."},
    {32, "MeteringMode", "测光模式", "Metering mode used for the exposure.", "曝光使用的测光模式."},
    {33, "WhiteBalance", "白 平 衡", "White balance (light source) setting.", "白平衡(光源)设置."},
    {34, "Flash", "闪 光 灯", "Whether and how the flash fired.", "闪光灯是否闪光以及闪光方式."},
    {35, "FocalLength", "焦　　距", "Actual focal length of the lens. Unit is millimetre.", "镜头的实际焦距, 单位为毫米."},
    {36, "MakerNoteOffset", "MakerNote偏移量", "Offset of the camera maker's own data.", "照相机厂商自有数据的偏移量."},
    {37, "UserComment", "用户注释", "Comment written by the user.", "用户写入的注释."},
    {38, "SubsecTime", "子画面修改时间", "Fractions of a second of the modification time.", "修改时间的秒以下部分."},
    {39, "SubsecTimeOriginal", "子画面拍摄时间", "Fractions of a second of the shooting time.", "拍摄时间的秒以下部分."},
    {40, "SubsecTimeDigitized", "子画面数字化时间", "Fractions of a second of the digitizing time.", "数字化时间的秒以下部分."},
    {41, "FlashPixVersion", "FlashPix版本", "Version of the FlashPix format supported.", "支持的FlashPix格式的版本."},
    {42, "ColorSpace", "色彩空间", "Colour space of the image.", "照片的色彩空间."},
    {43, "ExifImageWidth", "拍摄宽度", "Width of the image as taken, in pixels.", "拍摄照片的宽度, 单位为像素."},
    {44, "ExifImageHeight", "拍摄高度", "Height of the image as taken, in pixels.", "拍摄照片的高度, 单位为像素."},
    {45, "RelatedSoundFile", "关联声音文件", "Name of a sound file recorded with the image.", "与照片一起录制的声音文件名."},
    {46, "ExifInteroperabilityOffset", "\"ExifR98\"信息位置", "Offset of the interoperability directory.", "互用性目录的偏移值."},
    {47, "FocalPlaneXResolution", "焦点平面X分辨率", "Pixel density of the sensor in the horizontal direction.", "感光元件水平方向的像素密度."},
    {48, "FocalPlaneYResolution", "焦点平面Y分辨率", "Pixel density of the sensor in the vertical direction.", "感光元件垂直方向的像素密度."},
    {49, "FocalPlaneResolutionUnit", "焦点平面分辨率单位", "Unit of the focal plane resolutions.", "焦点平面分辨率的单位."},
    {50, "ExposureIndex", "曝光索引", "Exposure index selected on the camera.", "照相机上选定的曝光索引."},
    {51, "SensingMethod", "传感方式", "Type of the image sensor.", "感光元件的类型."},
    {52, "FileSource", "文件来源", "Source of the image (3 means a digital still camera).", "照片的来源(3表示数码相机)."},
    {53, "SceneType", "场景类型", "Type of scene (1 means directly photographed).", "场景类型(1表示直接拍摄)."},
    {54, "CFAPattern", "CFAPattern", "Colour filter array pattern of the sensor.", nullptr},
    {55, "IFD1ImageWidth", "缩略图影像宽度", "Width of the thumbnail image.", "缩略图的宽度."},
    {56, "IFD1ImageLength", "缩略图影像高度", "Height of the thumbnail image.", "缩略图的高度."},
    {57, "IFD1BitsPerSample", "缩略图每个采样点的位数", "Bits per sample of the thumbnail image.", "缩略图每个采样点的位数."},
    {58, "IFD1Compression", "缩略图压缩方式", "Compression of the thumbnail image.", "缩略图的压缩方式."},
    {59, "IFD1PhotometricInterpretation", "缩略图的色彩空间", "Colour space of the thumbnail image.", "缩略图的色彩空间."},
    {60, "IFD1StripOffsets", "缩略图带偏移", "Offsets of the strips of an uncompressed thumbnail.", "未压缩缩略图各带的偏移."},
    {61, "IFD1SamplesPerPixel", "缩略图每个像素的采样点", "Samples per pixel of the thumbnail image.", "缩略图每个像素的采样点数."},
    {62, "IFD1RowsPerStrip", "缩略图每带的行数", "Rows per strip of an uncompressed thumbnail.", "未压缩缩略图每带的行数."},
    {63, "IFD1StripByteCounts", "缩略图带的字节数", "Byte counts of the strips of an uncompressed thumbnail.", "未压缩缩略图各带的字节数."},
    {64, "IFD1XResolution", "缩略图X分辨率", "Horizontal resolution of the thumbnail image.", "缩略图水平方向的分辨率."},
    {65, "IFD1YResolution", "缩略图Y分辨率", "Vertical resolution of the thumbnail image.", "缩略图垂直方向的分辨率."},
    {66, "IFD1PlanarConfiguration", "缩略图字节顺序", "Arrangement of the colour planes of the thumbnail.", "缩略图颜色平面的排列方式."},
    {67, "IFD1ResolutionUnit", "缩略图分辨率单位", "Unit of the thumbnail resolutions.", "缩略图分辨率的单位."},
    {68, "IFD1JpegIFOffset", "缩略图Jpeg偏移", "Offset of the JPEG thumbnail.", "JPEG缩略图的偏移."},
    {69, "IFD1JpegIFByteCount", "缩略图Jpeg字节数", "Size of the JPEG thumbnail in bytes.", "JPEG缩略图的字节数."},
    {70, "IFD1YCbCrCoefficients", "缩略图YCbCr系数", "Coefficients for converting RGB to YCbCr in the thumbnail.", "缩略图从RGB转换到YCbCr的系数."},
    {71, "IFD1YCbCrSubSampling", "缩略图YCbCr二次抽样色度", "Chrominance subsampling of the thumbnail.", "缩略图的色度二次抽样."},
    {72, "IFD1YCbCrPositioning", "缩略图YCbCr定位", "Position of chrominance samples in the thumbnail.", "缩略图色度采样点的位置."},
    {73, "IFD1ReferenceBlackWhite", "缩略图黑白参考值", "Reference values of black and white in the thumbnail.", "缩略图黑点和白点的参考值."},
    {74, "NewSubfileType(Misc)", nullptr, nullptr, nullptr},
    {75, "SubfileType(Misc)", nullptr, nullptr, nullptr},
    {76, "TransferFunction(Misc)", nullptr, nullptr, nullptr},
    {77, "Artist(Misc)", nullptr, nullptr, nullptr},
    {78, "Predictor(Misc)", nullptr, nullptr, nullptr},
    {79, "TileWidth(Misc)", nullptr, nullptr, nullptr},
    {80, "TileLength(Misc)", nullptr, nullptr, nullptr},
    {81, "TileOffsets(Misc)", nullptr, nullptr, nullptr},
    {82, "TileByteCounts(Misc)", nullptr, nullptr, nullptr},
    {83, "SubIFDs(Misc)", nullptr, nullptr, nullptr},
    {84, "JPEGTables(Misc)", nullptr, nullptr, nullptr},
    {85, "CFARepeatPatternDim(Misc)", nullptr, nullptr, nullptr},
    {86, "CFAPattern(Misc)", nullptr, nullptr, nullptr},
    {87, "BatteryLevel(Misc)", nullptr, nullptr, nullptr},
    {88, "IPTC/NAA(Misc)", nullptr, nullptr, nullptr},
    {89, "InterColorProfile(Misc)", nullptr, nullptr, nullptr},
    {90, "SpectralSensitivity(Misc)", nullptr, nullptr, nullptr},
    {91, "GPSInfo(Misc)", nullptr, nullptr, nullptr},
    {92, "OECF(Misc)", nullptr, nullptr, nullptr},
    {93, "Interlace(Misc)", nullptr, nullptr, nullptr},
    {94, "TimeZoneOffset(Misc)", nullptr, nullptr, nullptr},
    {95, "SelfTimerMode(Misc)", nullptr, nullptr, nullptr},
    {96, "FlashEnergy(Misc)", nullptr, nullptr, nullptr},
    {97, "SpatialFrequencyResponse(Misc)", nullptr, nullptr, nullptr},
    {98, "Noise(Misc)", nullptr, nullptr, nullptr},
    {99, "ImageNumber(Misc)", nullptr, nullptr, nullptr},
    {100, "SecurityClassification(Misc)", nullptr, nullptr, nullptr},
    {101, "ImageHistory(Misc)", nullptr, nullptr, nullptr},
    {102, "SubjectLocation(Misc)", nullptr, nullptr, nullptr},
    {103, "ExposureIndex(Misc)", nullptr, nullptr, nullptr},
    {104, "TIFF/EPStandardID(Misc)", nullptr, nullptr, nullptr},
    {105, "MacroMode(Maker)", "微距模式(厂商)", "Macro mode setting.", "微距模式设置."},
    {106, "Quality(Maker)", "照片质量(厂商)", "Image quality setting.", "照片质量设置."},
    {107, "ContinuousDriveMode(Maker)", nullptr, nullptr, nullptr},
    {108, "FocusMode(Maker)", "聚焦模式(厂商)", "Focus mode setting.", "聚焦模式设置."},
    {109, "ImageSize(Maker)", "图像尺寸(厂商)", nullptr, nullptr},
    {110, "DigitalZoom(Maker)", "数字变焦倍数(厂商)", nullptr, nullptr},
    {111, "Contrast(Maker)", "对比度(厂商)", "Contrast setting.", "对比度设置."},
    {112, "Saturation(Maker)", "饱和度(厂商)", "Saturation setting.", "饱和度设置."},
    {113, "Sharpness(Maker)", "锐化程度(厂商)", "Sharpness setting.", "锐化程度设置."},
    {114, "FocusType(Maker)", "聚焦种类(厂商)", nullptr, nullptr},
    {115, "AFPointSelected(Maker)", "聚焦点选择(厂商)", nullptr, nullptr},
    {116, "FlashActivity(Maker)", "闪光灯激活状态(厂商)", nullptr, nullptr},
    {117, "FlashBias(Maker)", "闪光灯补偿(厂商)", "Flash strength compensation setting.", "闪光灯强度补偿设置."},
    {118, "ImageType(Maker)", "影像类型(厂商)", nullptr, nullptr},
    {119, "ImageNumber(Maker)", "影像序号(厂商)", nullptr, nullptr},
    {120, "OwnerName(Maker)", "所有者名称(厂商)", nullptr, nullptr},
    {121, "CameraSerialNumber(Maker)", "相机序列号(厂商)", nullptr, nullptr},
    {122, "MakerNoteVersion", "MakerNote版本", "Version of the maker note data.", "厂商数据的版本."},
    {123, "SlowSync(Maker)", "慢同步(厂商)", "Slow synchro flash setting.", "慢同步闪光设置."},
    {124, "BlurWarning(Maker)", "模糊告警(厂商)", "Warning that the picture may be blurred by camera shake.", "照片可能因相机抖动而模糊的告警."},
    {125, "FocusWarning(Maker)", "聚焦告警(厂商)", "Warning that the picture may be out of focus.", "照片可能失焦的告警."},
    {126, "AEWarning(Maker)", "自动曝光告警(厂商)", "Warning that the automatic exposure may be wrong.", "自动曝光可能不正确的告警."},
    {127, "ColorMode(Maker)", "色彩模式(厂商)", nullptr, nullptr},
    {128, "ISOSelection(Maker)", "ISO选择方式(厂商)", nullptr, nullptr},
    {129, "ImageAdjustment(Maker)", "影像调整(厂商)", nullptr, nullptr},
    {130, "Adapter(Maker)", "附加镜头(厂商)", nullptr, nullptr},
    {131, "ManualFocusDistance(Maker)", "手动对焦距离(厂商)", nullptr, nullptr},
};

// The row count must equal kExifDefinedItems, so adding or removing a row without changing that
// constant stops the build. Because the numbers run 1 to 131 without gaps, the count also equals
// the highest number used.
static_assert(sizeof(kDictionary) / sizeof(kDictionary[0]) == kExifDefinedItems);

} // namespace

// Rebuilds the texts from kDictionary; it can be called again and gives the same result. Only the
// current value set's values are emptied: HasValue, DefaultValue and the other value set keep what
// they held.
void CExifInfo::BuildDictionary()
{
    // Every slot is cleared, including those kDictionary never names. This stops a slot outside
    // the table from keeping text from an earlier build or load, and gives each later fallback an
    // empty starting point.
    for (ExifItem& it : Items) {
        it.KeyName.clear();
        it.ChineseTitle.clear();
        // Both descriptions are emptied here, because the copying loop below writes them only for
        // rows that have English text.
        it.Description[0].clear();
        it.Description[1].clear();
        // Only the value texts of the set chosen by SetIndex() are emptied here. HasValue is not
        // touched, so a flag set earlier can still mark an item whose value text is now empty.
        it.Value[SetIndex()][0].clear();
        it.Value[SetIndex()][1].clear();
    }
    for (const DictEntry& e : kDictionary) {
        // The row number is the slot: row 4 writes Items[4]. A number at or past the size of Items
        // would write outside it.
        ExifItem& it = Items[size_t(e.number)];
        it.KeyName = e.key;
        // Row 74 has no title, so its ChineseTitle becomes its key, "NewSubfileType(Misc)".
        it.ChineseTitle = e.zhTitle ? e.zhTitle : e.key;
        // Rows such as 109 ImageSize(Maker) have a title but no English text. Both their
        // descriptions keep the empty strings left by the clearing loop.
        if (e.enDesc) {
            it.Description[kLangEnglish] = e.enDesc;
            // Row 54 CFAPattern has no Chinese text, so both languages show its English
            // description.
            it.Description[kLangChinese] = e.zhDesc ? e.zhDesc : e.enDesc;
        }
    }
}

} // namespace kx::exif
