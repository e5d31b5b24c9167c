#pragma once

#include <QString>

namespace vx {

// Every setting that decides how a job's output is named, sized and written: one member per
// control, named after the control. Check boxes and radio buttons are bools, lists their
// 0-based position, sliders their value, edit boxes and value labels their text.
// The member initialisers are the New-project defaults except the output folder, which
// newProject() fills from the application folders.
struct JobSettings {
    // Output folder
    bool chkOutputSourceFolder = false;
    QString txtOutputFolder;

    // Output format and its option groups
    int cboPhotoFormat = 4; // JPG
    int sldJPGQuality = 75;
    QString lblJPGValue = QStringLiteral("75");
    bool rbJPG8bpp = false;
    bool rbJPG24bpp = true;
    int sldJPEG2000CompressRate = 16;
    QString lblJPEG2000Rate = QStringLiteral("16");
    int cboTIFFCompression = 0; // LZW
    int sldTIFFQuality = 75;
    QString lblTIFFQualityRate = QStringLiteral("75");
    int cboTIFFColorDepth = 2; // RGB 24 bpp
    bool chkTIFFSingle = false;
    bool rbGIFNoInterlace = true;
    bool rbGIFInterlace = false;
    bool chkGIFSingle = false;
    int cboGIFFrameInterval = 4; // "100" ms
    int sldPDFQuality = 75;
    QString lblPDFQualityValue = QStringLiteral("75");
    bool chkPDFSingle = false;
    bool rbPNG24 = true;
    bool rbPNG32 = false;
    int cboEXRCompression = 0; // Piz
    int sldWebPQuality = 80;
    bool chkWebPLossless = false;
    int sldAvifQuality = 60;
    int sldAvifSpeed = 5; // 1 slowest (smallest file) to 9 fastest
    int sldHeicQuality = 50;
    int sldHeicSpeed = 5;
    int sldJxlQuality = 90;
    bool chkJxlLossless = false;
    int sldJxlEffort = 7; // 3 fastest to 9 slowest (smallest file)

    // Behaviour switches
    bool chkOpenFolder = true;
    bool chkOverwrite = true;
    bool chkAttributes = false;
    bool chkNotify = false; // checked at program start, cleared by New
    // Outputs keep their sources' subfolders below the output folder.
    bool chkKeepFolders = false;
    // What EXIF, XMP, IPTC and profile the outputs carry (metadataList); -1 until a choice is
    // made, as in projects from before the list: metadataChoice() then follows chkAttributes.
    int cboMetadata = -1;

    // Rename panel
    int cboRename = 0; // Original Name
    QString txtCustomName = QStringLiteral("[OriginalName]");
    bool chkCases = false;
    int cboCases = 0; // lowercases

    // Resize panel
    int cboResize = 0; // Original Size
    bool rbPixel = true;
    bool rbPercent = false;
    QString txtCustomWidth = QStringLiteral("640");
    QString txtCustomHeight = QStringLiteral("480");
    bool chkAspectRatio = false;
    QString txtDPI = QStringLiteral("72");

    // Remembered values of the resize panel: the last width and height of each mode and the
    // last resolution text. They live for the program run and are not saved in projects.
    QString strPixelWidth = QStringLiteral("640");
    QString strPixelHeight = QStringLiteral("480");
    QString strPercentWidth = QStringLiteral("100");
    QString strPercentHeight = QStringLiteral("100");
    QString strDPIValue = QStringLiteral("72");

    // Counter options (frmCounter)
    bool rb1Digit = false;
    bool rb2Digit = true;
    bool rb3Digit = false;
    bool rbSpecify = false;
    QString txtSpecify = QStringLiteral("4");
    QString txtCounterStart = QStringLiteral("1");

    // Date options (frmDate)
    bool rbPhotoDate = false;
    bool rbCurrentDate = true;
    bool rbTakenDate = false; // the date taken (camera), else the file's date
    int cboFormat = 1;        // mm-dd-yyyy

    // Time options (frmTime)
    bool rbPhotoTime = false;
    bool rbCurrentTime = true;
    bool rbTakenTime = false; // the time taken (camera), else the file's time

    // The values the New command sets, with the given default output folder.
    static JobSettings newProject(const QString& defaultOutputFolder);
    // The values at program start: New's, with the notify sound switched on.
    static JobSettings programStart(const QString& defaultOutputFolder);

    // Single multi-page document mode: a format that can hold several pages (TIF, PDF, GIF)
    // with that format's own box checked.
    bool singleDocument() const;

    friend bool operator==(const JobSettings&, const JobSettings&) = default;
};

} // namespace vx
