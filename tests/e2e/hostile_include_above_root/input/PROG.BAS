A = 1
$INCLUDE "..\..\..\..\etc\passwd"
B = 1
