' PROG.BAS: <stock> & "prices" for the caf‚
$INCLUDE "ITEMS.INC"
$DYNAMIC
DEFINT A-Z
10 CLS: Total! = 0: Name$ = "<b>&amp;</b>"
20 GOSUB ShowTotals
CALL ReadStock(Count%)
CALL PrintAll
IF Count% = 0 THEN 1200
ON Count% GOSUB 10, 20
Amount! = FNPrice!(Count%) ' ' & < > á
Unused:
20 PRINT Name$; Total!
END
ShowTotals:
  SHARED Total!
  PRINT "Total: "; Total!; Typo%
  RETURN
DEF FNPrice!(N%) = N% * 1.5
