' DEMO.BAS - a small inventory program
$COMPILE EXE
$DYNAMIC
$INCLUDE "DEMOSUB.INC"   ' shared helpers
DEFINT A-Z
%MAXITEMS = 100
DIM Item$(%MAXITEMS), Qty%(%MAXITEMS), Price!(%MAXITEMS)
DEF FNTotal!(Q%, P!) = Q% * P!
10 CLS : Count% = 0
20 GOSUB LoadItems
30 IF Count% = 0 THEN GOTO 900
Start:
   FOR I% = 1 TO Count%
      PRINT Item$(I%); ": "; FNTotal!(Qty%(I%), Price!(I%))   ' one line each
   NEXT I%
   CALL ShowTotal(Count%)
   Answer$ = INPUT$(1) : IF UCASE$(Answer$) = "Y" THEN GOTO Start
900 PRINT "Done: no items" : END
LoadItems:
   ON ERROR GOTO Oops
   OPEN "ITEMS.DAT" FOR INPUT AS #1
   WHILE NOT EOF(1)
      INCR Count%
      INPUT #1, Item$(Count%), Qty%(Count%), _
                Price!(Count%)
   WEND
   CLOSE #1
   RETURN
Oops:
   RESUME NEXT
