' Report sections fixture
$COMPILE EXE
$INCLUDE "LIB.INC"
$IF FLAG
$ERROR ALL
100 %MAX = 10
20 DIM T(5), T$(5)
3 A$ = "x" : B$$ = A$ : I% = 1 : X! = 2 : N& = 3 : V = 4
%FLAG$ = 1
FNAME$ = "f"
LINENUMBER = 5 : SHAREDX = 6
Start:
DEF FNAREA(R) = R * R
END DEF
FUNCTION TOTAL(A)
END FUNCTION
SUB MAIN
END SUB : Y = 1
SUB PrintInvoiceLines(CustomerName$, StreetAddress$, CityAndPostcode$, OrderNumber&, LineCount%) STATIC
   SHARED Totals#()
   STATIC Count%
   LOCAL Sum!
END SUB
CALL MAIN
IF A$ = B$ THEN GOSUB 100
IF I% THEN GOTO 20
Z = FNAREA(2)
ON ERROR GOTO Start
RESUME NEXT
RETURN 100
