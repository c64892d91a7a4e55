$DYNAMIC
$COMPILE EXE
$STACK 4096
$dynamic : Flag% = 1
$DYNAMIC:Lost% = 1
$IF Flag%
  $INLINE &HCD, &H21 : Skipped% = 2
$ELSE
$ENDIF
$LIST -
$IF
$ERROR ALL ON
$cpu 80386
$OPTION CNTLBREAK OFF
$STRING 32
$LINK "extra.obj"
$SEGMENT
$COM 512
$EVENT OFF
$SOUND 128
$float emulate
$lib all off
$debug map on
X = 1: $IF DEBUG
