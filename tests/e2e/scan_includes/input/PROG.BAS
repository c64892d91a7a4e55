Main% = 1
$INCLUDE "FIRST.INC" ' shared helpers
AfterFirst% = 2
' $INCLUDE "NEVER.INC"
REM $INCLUDE "NEVER.INC"
X = 1: $INCLUDE "NEVER.INC"
$include second.inc
Last% = 3
