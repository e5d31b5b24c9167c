#!/usr/bin/env bash
# Prints a complete project file as the program saves a new job: these photos in this order,
# written as JPEG into OUTPUT_FOLDER under names made from NAME_TEMPLATE ("[OriginalName]" keeps
# the photos' names). For the shell tests of the installed and the sliced program.
#
#   tests/cluster/write-project.sh OUTPUT_FOLDER NAME_TEMPLATE PHOTO... > job.vlmx
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 OUTPUT_FOLDER NAME_TEMPLATE PHOTO..." >&2
  exit 2
fi
output="$1"
template="$2"
shift 2

echo "[AddPhoto]"
n=0
for photo in "$@"; do
  echo "lvPhoto$n= $photo"
  n=$((n + 1))
done
echo "lvPhoto$n="
cat <<EOF_PROJECT
[frmCounter]
rb1Digit=False
rb2Digit=True
rb3Digit=False
rbSpecify=False
txtSpecify=4
txtCounterStart=1
[frmDate]
rbPhotoDate=False
rbCurrentDate=True
cboFormat=1
rbTakenDate=False
[frmTime]
rbPhotoTime=False
rbCurrentTime=True
rbTakenTime=False
[Filters]
lstFilter0=
[Rename]
cboRename=$([ "$template" = "[OriginalName]" ] && echo 0 || echo 1)
txtCustomName=$template
chkCases=0
cboCases=0
[Resize]
cboResize=0
rbPixel=True
rbPercent=False
txtCustomWidth=640
txtCustomHeight=480
chkAspectRatio=0
txtDPI=72
[Output]
chkOutputSourceFolder=0
txtOutputFolder=$output
chkOpenFolder=0
chkOverwrite=0
chkAttributes=0
chkNotify=0
chkKeepFolders=0
cboMetadata=
[Format]
cboPhotoFormat=4
cboTIFFCompression=0
sldTIFFQuality=75
cboTIFFColorDepth=2
chkTIFFSingle=0
lblTIFFQualityRate=75
rbGIFNoInterlace=True
rbGIFInterlace=False
chkGIFSingle=0
sldJPGQuality=75
lblJPGValue=75
rbJPG8bpp=False
rbJPG24bpp=True
sldJPEG2000CompressRate=16
lblJPEG2000Rate=16
cboEXRCompression=0
cboGIFFrameInterval=4
rbPNG24=True
rbPNG32=False
sldPDFQuality=75
lblPDFQualityValue=75
chkPDFSingle=0
sldWebPQuality=80
chkWebPLossless=0
sldAvifQuality=60
sldAvifSpeed=5
sldHeicQuality=50
sldHeicSpeed=5
sldJxlQuality=90
chkJxlLossless=0
sldJxlEffort=7
EOF_PROJECT
