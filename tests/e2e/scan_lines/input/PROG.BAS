10 CLS
20 PRINT "Hello, world": GOSUB 1000 ' greet
Start:
   Total% = 0 : Count& = 0
FOR I% = 1 TO 10
  Total% = Total% + Values!(I%)
NEXT I%
IF Total% > 100 THEN GOTO Done ELSE GOSUB Report
Msg$ = "It's: done" + Name$ ' trailing comment
REM a remark
' a comment line
X# = A@ * 2 + _
     B# / 3
DIM Table(10), Grid[5, 5]
CALL Plot(X#, "x")
SHARED Scores%, Names$
Done:
  END
1000 PRINT "Report"
RETURN
Report:
  LPRINT Total%; Count&
  RETURN
