' where-used fixture: one of each diagnostic, includes, a continued line
$INCLUDE "LIB.INC"
DEFINT A-Z
%LIMIT = 10
10 CLS : Total = 0
20 GOSUB ReadAll
30 IF Total > %LIMIT THEN 100 ELSE 200
   ON Choice GOTO 100, 200, Finish
   CALL ShowTotal(Total)
   CALL Missing(1)
   X! = FNHalf!(Total) + Twice%(Total)
   PRINT Tpyo
100 RESTORE 300
200 RUN 10
   GOTO 1200
300 DATA 1, 2
ReadAll:
   Total = Total + 1
   RETURN 100
Finish: END
Unused:
   RESUME NEXT
200 PRINT "again"
Continued: PRINT Total; _
      Amount#
