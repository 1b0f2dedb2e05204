#!/usr/bin/env python3
"""Expands the zone histories below into the compiled-in transition table.

Run from anywhere: writes src/tz/zone_data.cpp next to this folder. The
histories are written as rule sets (recurring changes) and zone lines
(standard offset, rule set or fixed saving, abbreviation pattern, end);
expansion covers 1970-01-01 up to (not including) 2050-01-01.

Line forms:
  R <set> <from> <to|only|max> <month> <day> <time[w|s|u]> <save> <letter>
  Z <name> [= <other zone>]
    <stdoff> <set|-|save> <format> [<until year> [month [day [time]]]]
Day forms: 12, lastSun, Sun>=8, Fri<=1. A letter "-" is empty. A format
"A/B" picks A for standard time and B for daylight time.
"""

import datetime
import pathlib
import sys

HISTORY = r"""
R US 1967 2006 Oct lastSun 2:00 0 S
R US 1967 1973 Apr lastSun 2:00 1:00 D
R US 1974 only Jan 6 2:00 1:00 D
R US 1975 only Feb lastSun 2:00 1:00 D
R US 1976 1986 Apr lastSun 2:00 1:00 D
R US 1987 2006 Apr Sun>=1 2:00 1:00 D
R US 2007 max Mar Sun>=8 2:00 1:00 D
R US 2007 max Nov Sun>=1 2:00 0 S

R Canada 1974 1986 Apr lastSun 2:00 1:00 D
R Canada 1974 2006 Oct lastSun 2:00 0 S
R Canada 1987 2006 Apr Sun>=1 2:00 1:00 D
R Canada 2007 max Mar Sun>=8 2:00 1:00 D
R Canada 2007 max Nov Sun>=1 2:00 0 S

R CanadaBefore1974 1962 1973 Apr lastSun 2:00 1:00 D
R CanadaBefore1974 1962 1973 Oct lastSun 2:00 0 S

R Vancouver 1946 1986 Apr lastSun 2:00 1:00 D
R Vancouver 1962 2006 Oct lastSun 2:00 0 S

R Newfoundland 1951 1986 Apr lastSun 2:00 1:00 D
R Newfoundland 1960 1986 Oct lastSun 2:00 0 S
R Newfoundland 1987 only Apr Sun>=1 0:01 1:00 D
R Newfoundland 1987 2006 Oct lastSun 0:01 0 S
R Newfoundland 1988 only Apr Sun>=1 0:01 2:00 DD
R Newfoundland 1989 2006 Apr Sun>=1 0:01 1:00 D
R Newfoundland 2007 2011 Mar Sun>=8 0:01 1:00 D
R Newfoundland 2007 2010 Nov Sun>=1 0:01 0 S

R Mexico 1996 2000 Apr Sun>=1 2:00 1:00 D
R Mexico 1996 2000 Oct lastSun 2:00 0 S
R Mexico 2001 only May Sun>=1 2:00 1:00 D
R Mexico 2001 only Sep lastSun 2:00 0 S
R Mexico 2002 2022 Apr Sun>=1 2:00 1:00 D
R Mexico 2002 2022 Oct lastSun 2:00 0 S

R Argentina 1968 1969 Apr Sun>=1 0:00 0 -
R Argentina 1974 only Jan 23 0:00 1:00 -
R Argentina 1974 only May 1 0:00 0 -
R Argentina 1988 only Dec 1 0:00 1:00 -
R Argentina 1989 1993 Mar Sun>=1 0:00 0 -
R Argentina 1989 1992 Oct Sun>=15 0:00 1:00 -
R Argentina 1999 only Oct Sun>=1 0:00 1:00 -
R Argentina 2000 only Mar 3 0:00 0 -
R Argentina 2007 only Dec 30 0:00 1:00 -
R Argentina 2008 2009 Mar Sun>=15 0:00 0 -
R Argentina 2008 only Oct Sun>=15 0:00 1:00 -

R Colombia 1992 only May 3 0:00 1:00 -
R Colombia 1993 only Feb 6 24:00 0 -

R Peru 1986 1987 Jan 1 0:00 1:00 -
R Peru 1986 1987 Apr 1 0:00 0 -
R Peru 1990 only Jan 1 0:00 1:00 -
R Peru 1990 only Apr 1 0:00 0 -
R Peru 1994 only Jan 1 0:00 1:00 -
R Peru 1994 only Apr 1 0:00 0 -

R Chile 1969 only Mar 30 3:00u 0 -
R Chile 1969 only Nov 23 4:00u 1:00 -
R Chile 1970 only Mar 29 3:00u 0 -
R Chile 1971 only Mar 14 3:00u 0 -
R Chile 1970 1972 Oct Sun>=9 4:00u 1:00 -
R Chile 1972 1986 Mar Sun>=9 3:00u 0 -
R Chile 1973 only Sep 30 4:00u 1:00 -
R Chile 1974 1987 Oct Sun>=9 4:00u 1:00 -
R Chile 1987 only Apr 12 3:00u 0 -
R Chile 1988 1990 Mar Sun>=9 3:00u 0 -
R Chile 1988 1989 Oct Sun>=9 4:00u 1:00 -
R Chile 1990 only Sep 16 4:00u 1:00 -
R Chile 1991 1996 Mar Sun>=9 3:00u 0 -
R Chile 1991 1997 Oct Sun>=9 4:00u 1:00 -
R Chile 1997 only Mar 30 3:00u 0 -
R Chile 1998 only Mar Sun>=9 3:00u 0 -
R Chile 1998 only Sep 27 4:00u 1:00 -
R Chile 1999 only Apr 4 3:00u 0 -
R Chile 1999 2010 Oct Sun>=9 4:00u 1:00 -
R Chile 2000 2007 Mar Sun>=9 3:00u 0 -
R Chile 2008 only Mar 30 3:00u 0 -
R Chile 2009 only Mar Sun>=9 3:00u 0 -
R Chile 2010 only Apr Sun>=1 3:00u 0 -
R Chile 2011 only May Sun>=2 3:00u 0 -
R Chile 2011 only Aug Sun>=16 4:00u 1:00 -
R Chile 2012 2014 Apr Sun>=23 3:00u 0 -
R Chile 2012 2014 Sep Sun>=2 4:00u 1:00 -
R Chile 2016 2018 May Sun>=9 3:00u 0 -
R Chile 2016 2018 Aug Sun>=9 4:00u 1:00 -
R Chile 2019 max Apr Sun>=2 3:00u 0 -
R Chile 2019 2021 Sep Sun>=2 4:00u 1:00 -
R Chile 2022 only Sep Sun>=9 4:00u 1:00 -
R Chile 2023 max Sep Sun>=2 4:00u 1:00 -

R Brazil 1966 1968 Mar 1 0:00 0 -
R Brazil 1985 only Nov 2 0:00 1:00 -
R Brazil 1986 only Mar 15 0:00 0 -
R Brazil 1986 only Oct 25 0:00 1:00 -
R Brazil 1987 only Feb 14 0:00 0 -
R Brazil 1987 only Oct 25 0:00 1:00 -
R Brazil 1988 only Feb 7 0:00 0 -
R Brazil 1988 only Oct 16 0:00 1:00 -
R Brazil 1989 only Jan 29 0:00 0 -
R Brazil 1989 only Oct 15 0:00 1:00 -
R Brazil 1990 only Feb 11 0:00 0 -
R Brazil 1990 only Oct 21 0:00 1:00 -
R Brazil 1991 only Feb 17 0:00 0 -
R Brazil 1991 only Oct 20 0:00 1:00 -
R Brazil 1992 only Feb 9 0:00 0 -
R Brazil 1992 only Oct 25 0:00 1:00 -
R Brazil 1993 only Jan 31 0:00 0 -
R Brazil 1993 1995 Oct Sun>=11 0:00 1:00 -
R Brazil 1994 1995 Feb Sun>=15 0:00 0 -
R Brazil 1996 only Feb 11 0:00 0 -
R Brazil 1996 only Oct 6 0:00 1:00 -
R Brazil 1997 only Feb 16 0:00 0 -
R Brazil 1997 only Oct 6 0:00 1:00 -
R Brazil 1998 only Mar 1 0:00 0 -
R Brazil 1998 only Oct 11 0:00 1:00 -
R Brazil 1999 only Feb 21 0:00 0 -
R Brazil 1999 only Oct 3 0:00 1:00 -
R Brazil 2000 only Feb 27 0:00 0 -
R Brazil 2000 2001 Oct Sun>=8 0:00 1:00 -
R Brazil 2001 2006 Feb Sun>=15 0:00 0 -
R Brazil 2002 only Nov 3 0:00 1:00 -
R Brazil 2003 only Oct 19 0:00 1:00 -
R Brazil 2004 only Nov 2 0:00 1:00 -
R Brazil 2005 only Oct 16 0:00 1:00 -
R Brazil 2006 only Nov 5 0:00 1:00 -
R Brazil 2007 only Feb 25 0:00 0 -
R Brazil 2007 only Oct Sun>=8 0:00 1:00 -
R Brazil 2008 2017 Oct Sun>=15 0:00 1:00 -
R Brazil 2008 2011 Feb Sun>=15 0:00 0 -
R Brazil 2012 only Feb Sun>=22 0:00 0 -
R Brazil 2013 2014 Feb Sun>=15 0:00 0 -
R Brazil 2015 only Feb Sun>=22 0:00 0 -
R Brazil 2016 2019 Feb Sun>=15 0:00 0 -
R Brazil 2018 only Nov Sun>=1 0:00 1:00 -

R Egypt 1959 1981 May 1 1:00 1:00 S
R Egypt 1966 1994 Oct 1 3:00 0 -
R Egypt 1982 only Jul 25 1:00 1:00 S
R Egypt 1983 only Jul 12 1:00 1:00 S
R Egypt 1984 1988 May 1 1:00 1:00 S
R Egypt 1989 only May 6 1:00 1:00 S
R Egypt 1990 1994 May 1 1:00 1:00 S
R Egypt 1995 2010 Apr lastFri 0:00s 1:00 S
R Egypt 1995 2005 Sep lastThu 24:00 0 -
R Egypt 2006 only Sep 21 24:00 0 -
R Egypt 2007 only Sep Thu>=1 24:00 0 -
R Egypt 2008 only Aug lastThu 24:00 0 -
R Egypt 2009 only Aug 20 24:00 0 -
R Egypt 2010 only Aug 10 24:00 0 -
R Egypt 2010 only Sep 9 24:00 1:00 S
R Egypt 2010 only Sep lastThu 24:00 0 -
R Egypt 2014 only May 15 24:00 1:00 S
R Egypt 2014 only Jun 26 24:00 0 -
R Egypt 2014 only Jul 31 24:00 1:00 S
R Egypt 2014 only Sep lastThu 24:00 0 -
R Egypt 2023 max Apr lastFri 0:00 1:00 S
R Egypt 2023 max Oct lastThu 24:00 0 -

R Dhaka 2009 only Jun 19 23:00 1:00 -
R Dhaka 2009 only Dec 31 24:00 0 -

R HongKong 1965 1976 Apr Sun>=16 3:30 1:00 S
R HongKong 1965 1976 Oct Sun>=16 3:30 0 -
R HongKong 1973 only Dec 30 3:30 1:00 S
R HongKong 1979 only May 13 3:30 1:00 S
R HongKong 1979 only Oct 21 3:30 0 -

R Israel 1974 only Jul 6 24:00 1:00 D
R Israel 1974 only Oct 12 24:00 0 S
R Israel 1975 only Apr 19 24:00 1:00 D
R Israel 1975 only Aug 30 24:00 0 S
R Israel 1980 only Aug 2 24:00s 1:00 D
R Israel 1980 only Sep 13 24:00s 0 S
R Israel 1984 only May 5 24:00s 1:00 D
R Israel 1984 only Aug 25 24:00s 0 S
R Israel 1985 only Apr 13 24:00 1:00 D
R Israel 1985 only Aug 31 24:00 0 S
R Israel 1986 only May 17 24:00 1:00 D
R Israel 1986 only Sep 6 24:00 0 S
R Israel 1987 only Apr 14 24:00 1:00 D
R Israel 1987 only Sep 12 24:00 0 S
R Israel 1988 only Apr 9 24:00 1:00 D
R Israel 1988 only Sep 3 24:00 0 S
R Israel 1989 only Apr 29 24:00 1:00 D
R Israel 1989 only Sep 2 24:00 0 S
R Israel 1990 only Mar 24 24:00 1:00 D
R Israel 1990 only Aug 25 24:00 0 S
R Israel 1991 only Mar 23 24:00 1:00 D
R Israel 1991 only Aug 31 24:00 0 S
R Israel 1992 only Mar 28 24:00 1:00 D
R Israel 1992 only Sep 5 24:00 0 S
R Israel 1993 only Apr 2 0:00 1:00 D
R Israel 1993 only Sep 5 0:00 0 S
R Israel 1994 only Apr 1 0:00 1:00 D
R Israel 1994 only Aug 28 0:00 0 S
R Israel 1995 only Mar 31 0:00 1:00 D
R Israel 1995 only Sep 3 0:00 0 S
R Israel 1996 only Mar 14 24:00 1:00 D
R Israel 1996 only Sep 15 24:00 0 S
R Israel 1997 only Mar 20 24:00 1:00 D
R Israel 1997 only Sep 13 24:00 0 S
R Israel 1998 only Mar 20 0:00 1:00 D
R Israel 1998 only Sep 6 0:00 0 S
R Israel 1999 only Apr 2 2:00 1:00 D
R Israel 1999 only Sep 3 2:00 0 S
R Israel 2000 only Apr 14 2:00 1:00 D
R Israel 2000 only Oct 6 1:00 0 S
R Israel 2001 only Apr 9 1:00 1:00 D
R Israel 2001 only Sep 24 1:00 0 S
R Israel 2002 only Mar 29 1:00 1:00 D
R Israel 2002 only Oct 7 1:00 0 S
R Israel 2003 only Mar 28 1:00 1:00 D
R Israel 2003 only Oct 3 1:00 0 S
R Israel 2004 only Apr 7 1:00 1:00 D
R Israel 2004 only Sep 22 1:00 0 S
R Israel 2005 2012 Apr Fri<=1 2:00 1:00 D
R Israel 2005 only Oct 9 2:00 0 S
R Israel 2006 only Oct 1 2:00 0 S
R Israel 2007 only Sep 16 2:00 0 S
R Israel 2008 only Oct 5 2:00 0 S
R Israel 2009 only Sep 27 2:00 0 S
R Israel 2010 only Sep 12 2:00 0 S
R Israel 2011 only Oct 2 2:00 0 S
R Israel 2012 only Sep 23 2:00 0 S
R Israel 2013 max Mar Fri>=23 2:00 1:00 D
R Israel 2013 max Oct lastSun 2:00 0 S

R Pakistan 2002 only Apr Sun>=2 0:00 1:00 S
R Pakistan 2002 only Oct Sun>=2 0:00 0 -
R Pakistan 2008 only Jun 1 0:00 1:00 S
R Pakistan 2008 2009 Nov 1 0:00 0 -
R Pakistan 2009 only Apr 15 0:00 1:00 S

R Philippines 1977 only Mar 27 24:00 1:00 D
R Philippines 1977 only Sep 21 24:00 0 S
R Philippines 1990 only May 21 0:00 1:00 D
R Philippines 1990 only Jul 28 24:00 0 S

R Korea 1987 1988 May Sun>=8 2:00 1:00 D
R Korea 1987 1988 Oct Sun>=8 3:00 0 S

R China 1986 only May 4 2:00 1:00 D
R China 1986 1991 Sep Sun>=11 2:00 0 S
R China 1987 1991 Apr Sun>=11 2:00 1:00 D

R Taiwan 1974 1975 Apr 1 0:00 1:00 D
R Taiwan 1974 1975 Oct 1 0:00 0 S
R Taiwan 1979 only Jul 1 0:00 1:00 D
R Taiwan 1979 only Oct 1 0:00 0 S

R Iran 1977 only Mar 21 23:00 1:00 -
R Iran 1977 only Oct 20 24:00 0 -
R Iran 1978 only Mar 24 24:00 1:00 -
R Iran 1978 only Aug 5 1:00 0 -
R Iran 1979 only May 26 24:00 1:00 -
R Iran 1979 only Sep 18 24:00 0 -
R Iran 1980 only Mar 20 24:00 1:00 -
R Iran 1980 only Sep 22 24:00 0 -
R Iran 1991 only May 2 24:00 1:00 -
R Iran 1992 1995 Mar 21 24:00 1:00 -
R Iran 1991 1995 Sep 21 24:00 0 -
R Iran 1996 only Mar 20 24:00 1:00 -
R Iran 1996 only Sep 20 24:00 0 -
R Iran 1997 1999 Mar 21 24:00 1:00 -
R Iran 1997 1999 Sep 21 24:00 0 -
R Iran 2000 only Mar 20 24:00 1:00 -
R Iran 2000 only Sep 20 24:00 0 -
R Iran 2001 2003 Mar 21 24:00 1:00 -
R Iran 2001 2003 Sep 21 24:00 0 -
R Iran 2004 only Mar 20 24:00 1:00 -
R Iran 2004 only Sep 20 24:00 0 -
R Iran 2005 only Mar 21 24:00 1:00 -
R Iran 2005 only Sep 21 24:00 0 -
R Iran 2008 only Mar 20 24:00 1:00 -
R Iran 2008 only Sep 20 24:00 0 -
R Iran 2009 2011 Mar 21 24:00 1:00 -
R Iran 2009 2011 Sep 21 24:00 0 -
R Iran 2012 only Mar 20 24:00 1:00 -
R Iran 2012 only Sep 20 24:00 0 -
R Iran 2013 2015 Mar 21 24:00 1:00 -
R Iran 2013 2015 Sep 21 24:00 0 -
R Iran 2016 only Mar 20 24:00 1:00 -
R Iran 2016 only Sep 20 24:00 0 -
R Iran 2017 2019 Mar 21 24:00 1:00 -
R Iran 2017 2019 Sep 21 24:00 0 -
R Iran 2020 only Mar 20 24:00 1:00 -
R Iran 2020 only Sep 20 24:00 0 -
R Iran 2021 2022 Mar 21 24:00 1:00 -
R Iran 2021 2022 Sep 21 24:00 0 -

R NewSouthWales 1971 1985 Oct lastSun 2:00s 1:00 D
R NewSouthWales 1972 only Feb 27 2:00s 0 S
R NewSouthWales 1973 1981 Mar Sun>=1 2:00s 0 S
R NewSouthWales 1982 1983 Apr Sun>=1 2:00s 0 S
R NewSouthWales 1984 1985 Mar Sun>=1 2:00s 0 S
R NewSouthWales 1986 1989 Mar Sun>=15 2:00s 0 S
R NewSouthWales 1986 only Oct 19 2:00s 1:00 D
R NewSouthWales 1987 1999 Oct lastSun 2:00s 1:00 D
R NewSouthWales 1990 1995 Mar Sun>=1 2:00s 0 S
R NewSouthWales 1996 2005 Mar lastSun 2:00s 0 S
R NewSouthWales 2000 only Aug lastSun 2:00s 1:00 D
R NewSouthWales 2001 2007 Oct lastSun 2:00s 1:00 D
R NewSouthWales 2006 only Apr Sun>=1 2:00s 0 S
R NewSouthWales 2007 only Mar lastSun 2:00s 0 S
R NewSouthWales 2008 max Apr Sun>=1 2:00s 0 S
R NewSouthWales 2008 max Oct Sun>=1 2:00s 1:00 D

R Victoria 1971 1985 Oct lastSun 2:00s 1:00 D
R Victoria 1972 only Feb lastSun 2:00s 0 S
R Victoria 1973 1985 Mar Sun>=1 2:00s 0 S
R Victoria 1986 1990 Mar Sun>=15 2:00s 0 S
R Victoria 1986 1987 Oct Sun>=15 2:00s 1:00 D
R Victoria 1988 1999 Oct lastSun 2:00s 1:00 D
R Victoria 1991 1994 Mar Sun>=1 2:00s 0 S
R Victoria 1995 2005 Mar lastSun 2:00s 0 S
R Victoria 2000 only Aug lastSun 2:00s 1:00 D
R Victoria 2001 2007 Oct lastSun 2:00s 1:00 D
R Victoria 2006 only Apr Sun>=1 2:00s 0 S
R Victoria 2007 only Mar lastSun 2:00s 0 S
R Victoria 2008 max Apr Sun>=1 2:00s 0 S
R Victoria 2008 max Oct Sun>=1 2:00s 1:00 D

R SouthAustralia 1971 1985 Oct lastSun 2:00s 1:00 D
R SouthAustralia 1986 only Oct 19 2:00s 1:00 D
R SouthAustralia 1987 2007 Oct lastSun 2:00s 1:00 D
R SouthAustralia 1972 only Feb 27 2:00s 0 S
R SouthAustralia 1973 1985 Mar Sun>=1 2:00s 0 S
R SouthAustralia 1986 1990 Mar Sun>=15 2:00s 0 S
R SouthAustralia 1991 only Mar 3 2:00s 0 S
R SouthAustralia 1992 only Mar 22 2:00s 0 S
R SouthAustralia 1993 only Mar 7 2:00s 0 S
R SouthAustralia 1994 only Mar 20 2:00s 0 S
R SouthAustralia 1995 2005 Mar lastSun 2:00s 0 S
R SouthAustralia 2006 only Apr 2 2:00s 0 S
R SouthAustralia 2007 only Mar lastSun 2:00s 0 S
R SouthAustralia 2008 max Apr Sun>=1 2:00s 0 S
R SouthAustralia 2008 max Oct Sun>=1 2:00s 1:00 D

R Queensland 1971 only Oct lastSun 2:00s 1:00 D
R Queensland 1972 only Feb lastSun 2:00s 0 S
R Queensland 1989 1991 Oct lastSun 2:00s 1:00 D
R Queensland 1990 1992 Mar Sun>=1 2:00s 0 S

R WesternAustralia 1974 only Oct lastSun 2:00s 1:00 D
R WesternAustralia 1975 only Mar Sun>=1 2:00s 0 S
R WesternAustralia 1983 only Oct lastSun 2:00s 1:00 D
R WesternAustralia 1984 only Mar Sun>=1 2:00s 0 S
R WesternAustralia 1991 only Nov 17 2:00s 1:00 D
R WesternAustralia 1992 only Mar Sun>=1 2:00s 0 S
R WesternAustralia 2006 only Dec 3 2:00s 1:00 D
R WesternAustralia 2007 2009 Mar lastSun 2:00s 0 S
R WesternAustralia 2007 2008 Oct lastSun 2:00s 1:00 D

R NZ 1974 only Nov Sun>=1 2:00s 1:00 D
R NZ 1975 only Feb lastSun 2:00s 0 S
R NZ 1975 1988 Oct lastSun 2:00s 1:00 D
R NZ 1976 1989 Mar Sun>=1 2:00s 0 S
R NZ 1989 only Oct Sun>=8 2:00s 1:00 D
R NZ 1990 2006 Oct Sun>=1 2:00s 1:00 D
R NZ 1990 2007 Mar Sun>=15 2:00s 0 S
R NZ 2007 max Sep lastSun 2:00s 1:00 D
R NZ 2008 max Apr Sun>=1 2:00s 0 S

R Fiji 1998 1999 Nov Sun>=1 2:00 1:00 -
R Fiji 1999 2000 Feb lastSun 3:00 0 -
R Fiji 2009 only Nov 29 2:00 1:00 -
R Fiji 2010 only Mar lastSun 3:00 0 -
R Fiji 2010 2013 Oct Sun>=21 2:00 1:00 -
R Fiji 2011 only Mar Sun>=1 3:00 0 -
R Fiji 2012 2013 Jan Sun>=18 3:00 0 -
R Fiji 2014 only Jan Sun>=18 2:00 0 -
R Fiji 2014 2018 Nov Sun>=1 2:00 1:00 -
R Fiji 2015 2021 Jan Sun>=12 3:00 0 -
R Fiji 2019 only Nov Sun>=8 2:00 1:00 -
R Fiji 2020 only Dec 20 2:00 1:00 -

R EuropeanUnion 1977 1980 Apr Sun>=1 1:00u 1:00 S
R EuropeanUnion 1977 only Sep lastSun 1:00u 0 -
R EuropeanUnion 1978 only Oct 1 1:00u 0 -
R EuropeanUnion 1979 1995 Sep lastSun 1:00u 0 -
R EuropeanUnion 1981 max Mar lastSun 1:00u 1:00 S
R EuropeanUnion 1996 max Oct lastSun 1:00u 0 -

R WesternEurope 1977 1980 Apr Sun>=1 1:00s 1:00 S
R WesternEurope 1977 only Sep lastSun 1:00s 0 -
R WesternEurope 1978 only Oct 1 1:00s 0 -
R WesternEurope 1979 1995 Sep lastSun 1:00s 0 -
R WesternEurope 1981 max Mar lastSun 1:00s 1:00 S
R WesternEurope 1996 max Oct lastSun 1:00s 0 -

R CentralEurope 1977 1980 Apr Sun>=1 2:00s 1:00 S
R CentralEurope 1977 only Sep lastSun 2:00s 0 -
R CentralEurope 1978 only Oct 1 2:00s 0 -
R CentralEurope 1979 1995 Sep lastSun 2:00s 0 -
R CentralEurope 1981 max Mar lastSun 2:00s 1:00 S
R CentralEurope 1996 max Oct lastSun 2:00s 0 -

R EasternEurope 1977 1980 Apr Sun>=1 0:00 1:00 S
R EasternEurope 1977 only Sep lastSun 0:00 0 -
R EasternEurope 1978 only Oct 1 0:00 0 -
R EasternEurope 1979 1995 Sep lastSun 0:00 0 -
R EasternEurope 1981 max Mar lastSun 0:00 1:00 S
R EasternEurope 1996 max Oct lastSun 0:00 0 -

R Russia 1981 1984 Apr 1 0:00 1:00 S
R Russia 1981 1983 Oct 1 0:00 0 -
R Russia 1984 1995 Sep lastSun 2:00s 0 -
R Russia 1985 2010 Mar lastSun 2:00s 1:00 S
R Russia 1996 2010 Oct lastSun 2:00s 0 -

R Britain 1972 1980 Mar Sun>=16 2:00s 1:00 BST
R Britain 1972 1980 Oct Sun>=23 2:00s 0 GMT
R Britain 1981 1995 Mar lastSun 1:00u 1:00 BST
R Britain 1981 1989 Oct Sun>=23 1:00u 0 GMT
R Britain 1990 1995 Oct Sun>=22 1:00u 0 GMT

R Ireland 1972 1980 Mar Sun>=16 2:00s 1:00 IST
R Ireland 1972 1980 Oct Sun>=23 2:00s 0 GMT
R Ireland 1981 1995 Mar lastSun 1:00u 1:00 IST
R Ireland 1981 1989 Oct Sun>=23 1:00u 0 GMT
R Ireland 1990 1995 Oct Sun>=22 1:00u 0 GMT

R Portugal 1977 only Mar 27 0:00s 1:00 S
R Portugal 1977 only Sep 25 0:00s 0 -
R Portugal 1978 1979 Apr Sun>=1 0:00s 1:00 S
R Portugal 1978 only Oct 1 0:00s 0 -
R Portugal 1979 1982 Sep lastSun 1:00s 0 -
R Portugal 1980 only Mar lastSun 0:00s 1:00 S
R Portugal 1981 1982 Mar lastSun 1:00s 1:00 S
R Portugal 1983 only Mar lastSun 2:00s 1:00 S

R Greece 1975 only Apr 12 0:00s 1:00 S
R Greece 1975 only Nov 26 0:00s 0 -
R Greece 1976 only Apr 11 2:00s 1:00 S
R Greece 1976 only Oct 10 2:00s 0 -
R Greece 1977 1978 Apr Sun>=1 2:00s 1:00 S
R Greece 1977 only Sep 26 2:00s 0 -
R Greece 1978 only Sep 24 4:00 0 -
R Greece 1979 only Apr 1 9:00 1:00 S
R Greece 1979 only Sep 29 2:00 0 -
R Greece 1980 only Apr 1 0:00 1:00 S
R Greece 1980 only Sep 28 0:00 0 -

R Romania 1979 only May 27 0:00 1:00 S
R Romania 1979 only Sep lastSun 0:00 0 -
R Romania 1980 only Apr 5 23:00 1:00 S
R Romania 1980 only Sep lastSun 1:00 0 -
R Romania 1991 1993 Mar lastSun 0:00s 1:00 S
R Romania 1991 1993 Sep lastSun 0:00s 0 -

R Hungary 1980 only Apr 6 0:00 1:00 S
R Hungary 1980 only Sep 28 1:00 0 -
R Hungary 1981 1983 Mar lastSun 0:00 1:00 S
R Hungary 1981 1983 Sep lastSun 1:00 0 -

R Finland 1981 1982 Mar lastSun 2:00 1:00 S
R Finland 1981 1982 Sep lastSun 3:00 0 -

R Turkey 1973 only Jun 3 1:00 1:00 S
R Turkey 1973 1976 Oct Sun>=31 2:00 0 -
R Turkey 1974 only Mar 31 2:00 1:00 S
R Turkey 1975 only Mar 22 2:00 1:00 S
R Turkey 1976 only Mar 29 2:00 1:00 S
R Turkey 1977 1978 Apr Sun>=1 2:00 1:00 S
R Turkey 1977 1978 Oct Sun>=15 2:00 0 -
R Turkey 1978 only Jun 29 0:00 0 -
R Turkey 1983 only Jul 31 2:00 1:00 S
R Turkey 1983 only Oct 2 2:00 0 -
R Turkey 1985 only Apr 20 1:00s 1:00 S
R Turkey 1985 only Sep 28 1:00s 0 -
R Turkey 1986 1993 Mar lastSun 1:00s 1:00 S
R Turkey 1986 1995 Sep lastSun 1:00s 0 -
R Turkey 1994 only Mar 20 1:00s 1:00 S
R Turkey 1995 2006 Mar lastSun 1:00s 1:00 S
R Turkey 1996 2006 Oct lastSun 1:00s 0 -

R Spain 1974 1975 Apr Sat>=12 23:00 1:00 S
R Spain 1974 1975 Oct Sun>=1 1:00 0 -
R Spain 1976 only Mar 27 23:00 1:00 S
R Spain 1976 1977 Sep lastSun 1:00 0 -
R Spain 1977 only Apr 2 23:00 1:00 S
R Spain 1978 only Apr 2 2:00s 1:00 S
R Spain 1978 only Oct 1 2:00s 0 -

R France 1976 only Mar 28 1:00 1:00 S
R France 1976 only Sep 26 1:00 0 -

R Italy 1970 only May 31 0:00s 1:00 S
R Italy 1970 only Sep lastSun 0:00s 0 -
R Italy 1971 1972 May Sun>=22 0:00s 1:00 S
R Italy 1971 only Sep lastSun 0:00s 0 -
R Italy 1972 only Oct 1 0:00s 0 -
R Italy 1973 only Jun 3 0:00s 1:00 S
R Italy 1973 1974 Sep lastSun 0:00s 0 -
R Italy 1974 only May 26 0:00s 1:00 S
R Italy 1975 only Jun 1 0:00s 1:00 S
R Italy 1975 1977 Sep lastSun 0:00s 0 -
R Italy 1976 only May 30 0:00s 1:00 S
R Italy 1977 1979 May Sun>=22 0:00s 1:00 S
R Italy 1978 only Oct 1 0:00s 0 -
R Italy 1979 only Sep 30 0:00s 0 -

R Austria 1980 only Apr 6 0:00 1:00 S
R Austria 1980 only Sep 28 0:00 0 -

Z UTC
  0:00 - UTC

Z Africa/Cairo
  2:00 Egypt EE%sT

Z Africa/Johannesburg
  2:00 - SAST

Z Africa/Lagos
  1:00 - WAT

Z Africa/Nairobi
  3:00 - EAT

Z America/Anchorage
  -10:00 US AH%sT 1983 Oct 30 2:00
  -9:00 US Y%sT 1983 Nov 30
  -9:00 US AK%sT

Z America/Argentina/Buenos_Aires
  -3:00 Argentina -03/-02 1999 Oct 3
  -4:00 Argentina -04/-03 2000 Mar 3
  -3:00 Argentina -03/-02

Z America/Bogota
  -5:00 Colombia -05/-04

Z America/Chicago
  -6:00 US C%sT

Z America/Denver
  -7:00 US M%sT

Z America/Halifax
  -4:00 CanadaBefore1974 A%sT 1974
  -4:00 Canada A%sT

Z America/Lima
  -5:00 Peru -05/-04

Z America/Los_Angeles
  -8:00 US P%sT

Z America/Mexico_City
  -6:00 Mexico C%sT 2001 Sep 30 2:00
  -6:00 - CST 2002 Feb 20
  -6:00 Mexico C%sT

Z America/New_York
  -5:00 US E%sT

Z America/Phoenix
  -7:00 - MST

Z America/Santiago
  -4:00 Chile -04/-03

Z America/Sao_Paulo
  -3:00 Brazil -03/-02

Z America/St_Johns
  -3:30 Newfoundland N%sT 2011 Nov
  -3:30 Canada N%sT

Z America/Toronto
  -5:00 CanadaBefore1974 E%sT 1974
  -5:00 Canada E%sT

Z America/Vancouver
  -8:00 Vancouver P%sT 1987
  -8:00 Canada P%sT

Z Asia/Bangkok
  7:00 - +07

Z Asia/Dhaka
  6:00 - +06 2009
  6:00 Dhaka +06/+07

Z Asia/Dubai
  4:00 - +04

Z Asia/Hong_Kong
  8:00 HongKong HK%sT

Z Asia/Jakarta
  7:00 - WIB

Z Asia/Jerusalem
  2:00 Israel I%sT

Z Asia/Kabul
  4:30 - +0430

Z Asia/Karachi
  5:00 - +05 1971 Mar 26
  5:00 Pakistan PK%sT

Z Asia/Kathmandu
  5:30 - +0530 1986
  5:45 - +0545

Z Asia/Kolkata
  5:30 - IST

Z Asia/Manila
  8:00 Philippines P%sT

Z Asia/Riyadh
  3:00 - +03

Z Asia/Seoul
  9:00 Korea K%sT

Z Asia/Shanghai
  8:00 China C%sT

Z Asia/Singapore
  7:30 - +0730 1981 Dec 31 16:00u
  8:00 - +08

Z Asia/Taipei
  8:00 Taiwan C%sT

Z Asia/Tehran
  3:30 Iran +0330/+0430 1977 Oct 20 24:00
  4:00 Iran +04/+05 1979
  3:30 Iran +0330/+0430

Z Asia/Tokyo
  9:00 - JST

Z Atlantic/Azores
  -1:00 - -01 1982 Mar 28 0:00s
  -1:00 Portugal -01/+00 1983 Sep 25 1:00s
  -1:00 WesternEurope -01/+00 1992 Dec 27 1:00s
  0:00 EuropeanUnion WE%sT 1993 Jun 17 1:00u
  -1:00 EuropeanUnion -01/+00

Z Atlantic/Reykjavik
  0:00 - GMT

Z Australia/Adelaide
  9:30 SouthAustralia AC%sT

Z Australia/Brisbane
  10:00 Queensland AE%sT

Z Australia/Melbourne
  10:00 Victoria AE%sT

Z Australia/Perth
  8:00 WesternAustralia AW%sT

Z Australia/Sydney
  10:00 NewSouthWales AE%sT

Z Europe/Amsterdam = Europe/Brussels

Z Europe/Athens
  2:00 Greece EE%sT 1981
  2:00 EuropeanUnion EE%sT

Z Europe/Berlin
  1:00 - CET 1980
  1:00 EuropeanUnion CE%sT

Z Europe/Brussels
  1:00 - CET 1977
  1:00 EuropeanUnion CE%sT

Z Europe/Bucharest
  2:00 Romania EE%sT 1981 Mar 29 2:00s
  2:00 CentralEurope EE%sT 1991
  2:00 Romania EE%sT 1994
  2:00 EasternEurope EE%sT 1997
  2:00 EuropeanUnion EE%sT

Z Europe/Budapest
  1:00 Hungary CE%sT 1984
  1:00 EuropeanUnion CE%sT

Z Europe/Copenhagen = Europe/Berlin

Z Europe/Dublin
  1:00 - IST 1971 Oct 31 2:00u
  0:00 Ireland GMT/IST 1996
  0:00 EuropeanUnion GMT/IST

Z Europe/Helsinki
  2:00 Finland EE%sT 1983
  2:00 EuropeanUnion EE%sT

Z Europe/Istanbul
  2:00 Turkey EE%sT 1978 Jun 29
  3:00 Turkey +03/+04 1984 Nov 1 2:00
  2:00 Turkey EE%sT 2007
  2:00 EuropeanUnion EE%sT 2011 Mar 27 1:00u
  2:00 - EET 2011 Mar 28 1:00u
  2:00 EuropeanUnion EE%sT 2014 Mar 30 1:00u
  2:00 - EET 2014 Mar 31 1:00u
  2:00 EuropeanUnion EE%sT 2015 Oct 25 1:00u
  2:00 1:00 EEST 2015 Nov 8 1:00u
  2:00 EuropeanUnion EE%sT 2016 Sep 7
  3:00 - +03

Z Europe/Kyiv
  3:00 Russia MSK/MSD 1990 Jul 1 2:00
  2:00 1:00 EEST 1991 Sep 29 3:00
  2:00 CentralEurope EE%sT 1996 May 13
  2:00 EuropeanUnion EE%sT

Z Europe/Lisbon
  1:00 - CET 1976 Sep 26 1:00
  0:00 Portugal WE%sT 1983 Sep 25 1:00s
  0:00 WesternEurope WE%sT 1992 Sep 27 1:00s
  1:00 EuropeanUnion CE%sT 1996 Mar 31 1:00u
  0:00 EuropeanUnion WE%sT

Z Europe/London
  1:00 - BST 1971 Oct 31 2:00u
  0:00 Britain %s 1996
  0:00 EuropeanUnion GMT/BST

Z Europe/Madrid
  1:00 Spain CE%sT 1979
  1:00 EuropeanUnion CE%sT

Z Europe/Moscow
  3:00 Russia MSK/MSD 1991 Mar 31 2:00s
  2:00 Russia EE%sT 1992 Jan 19 2:00s
  3:00 Russia MSK/MSD 2011 Mar 27 2:00s
  4:00 - MSK 2014 Oct 26 2:00s
  3:00 - MSK

Z Europe/Oslo = Europe/Berlin

Z Europe/Paris
  1:00 France CE%sT 1977
  1:00 EuropeanUnion CE%sT

Z Europe/Prague
  1:00 - CET 1979
  1:00 EuropeanUnion CE%sT

Z Europe/Rome
  1:00 Italy CE%sT 1980
  1:00 EuropeanUnion CE%sT

Z Europe/Stockholm = Europe/Berlin

Z Europe/Vienna
  1:00 Austria CE%sT 1981
  1:00 EuropeanUnion CE%sT

Z Europe/Warsaw
  1:00 - CET 1977
  1:00 WesternEurope CE%sT 1988
  1:00 EuropeanUnion CE%sT

Z Europe/Zurich
  1:00 - CET 1981
  1:00 EuropeanUnion CE%sT

Z Pacific/Auckland
  12:00 NZ NZ%sT

Z Pacific/Fiji
  12:00 Fiji +12/+13

Z Pacific/Honolulu
  -10:00 - HST
"""

ALIASES = [
    ("Asia/Calcutta", "Asia/Kolkata"),
    ("Asia/Katmandu", "Asia/Kathmandu"),
    ("Asia/Saigon", "Asia/Bangkok"),
    ("Australia/Canberra", "Australia/Sydney"),
    ("Australia/NSW", "Australia/Sydney"),
    ("Brazil/East", "America/Sao_Paulo"),
    ("Canada/Eastern", "America/Toronto"),
    ("Egypt", "Africa/Cairo"),
    ("Eire", "Europe/Dublin"),
    ("Etc/GMT", "UTC"),
    ("Etc/UTC", "UTC"),
    ("Europe/Kiev", "Europe/Kyiv"),
    ("GB", "Europe/London"),
    ("GB-Eire", "Europe/London"),
    ("GMT", "UTC"),
    ("Hongkong", "Asia/Hong_Kong"),
    ("Israel", "Asia/Jerusalem"),
    ("Japan", "Asia/Tokyo"),
    ("Mexico/General", "America/Mexico_City"),
    ("NZ", "Pacific/Auckland"),
    ("Poland", "Europe/Warsaw"),
    ("Portugal", "Europe/Lisbon"),
    ("Singapore", "Asia/Singapore"),
    ("Turkey", "Europe/Istanbul"),
    ("US/Central", "America/Chicago"),
    ("US/Eastern", "America/New_York"),
    ("US/Mountain", "America/Denver"),
    ("US/Pacific", "America/Los_Angeles"),
    ("Universal", "UTC"),
    ("Zulu", "UTC"),
]

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
EPOCH = datetime.date(1970, 1, 1)
END = 2524608000  # 2050-01-01T00:00:00Z
FIRST_YEAR, LAST_YEAR = 1960, 2049


def hms(text):
    sign = -1 if text.startswith("-") else 1
    parts = [int(p) for p in text.lstrip("-").split(":")]
    while len(parts) < 3:
        parts.append(0)
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2])


def timed(text):
    """A time of day with its reference: w (wall), s (standard) or u (universal)."""
    kind = "w"
    if text[-1] in "wsu":
        kind, text = text[-1], text[:-1]
    return hms(text), kind


def day_of(year, month, form):
    """Days since the epoch of a day form; may run into the next or previous month."""
    if form.startswith("last"):
        wd = WEEKDAYS.index(form[4:])
        nxt = datetime.date(year + (month == 12), month % 12 + 1, 1)
        d = nxt - datetime.timedelta(days=1)
        while d.weekday() != wd:
            d -= datetime.timedelta(days=1)
    elif ">=" in form:
        wd, n = form.split(">=")
        d = datetime.date(year, month, 1) + datetime.timedelta(days=int(n) - 1)
        while d.weekday() != WEEKDAYS.index(wd):
            d += datetime.timedelta(days=1)
    elif "<=" in form:
        wd, n = form.split("<=")
        d = datetime.date(year, month, 1) + datetime.timedelta(days=int(n) - 1)
        while d.weekday() != WEEKDAYS.index(wd):
            d -= datetime.timedelta(days=1)
    else:
        d = datetime.date(year, month, int(form))
    return (d - EPOCH).days


def parse():
    rules, zones, order = {}, {}, []
    current = None
    for raw in HISTORY.splitlines():
        line = raw.strip()
        if not line:
            continue
        f = line.split()
        if f[0] == "R":
            _, name, lo, hi, mon, day, at, save, letter = f
            lo = int(lo)
            hi = lo if hi == "only" else (LAST_YEAR if hi == "max" else int(hi))
            rules.setdefault(name, []).append(
                dict(lo=lo, hi=hi, month=MONTHS.index(mon) + 1, day=day, at=timed(at),
                     save=hms(save), letter="" if letter == "-" else letter))
        elif f[0] == "Z":
            current = f[1]
            order.append(current)
            zones[current] = f[3] if len(f) > 3 and f[2] == "=" else []
        else:
            stdoff, rule, fmt, *until = f
            zones[current].append(dict(stdoff=hms(stdoff), rule=rule, fmt=fmt, until=until))
    return rules, zones, order


def abbreviation(fmt, save, letter):
    if "/" in fmt:
        std, dst = fmt.split("/")
        return dst if save else std
    return fmt.replace("%s", letter)


def to_utc(days, secs, kind, stdoff, save):
    local = days * 86400 + secs
    if kind == "u":
        return local
    if kind == "s":
        return local - stdoff
    return local - stdoff - save


def rule_changes(rule_set, stdoff):
    """Every change of a rule set in time order, as (instant, save, letter)."""
    raw = []
    for r in rule_set:
        for year in range(max(r["lo"], FIRST_YEAR), min(r["hi"], LAST_YEAR) + 1):
            raw.append((day_of(year, r["month"], r["day"]), r["at"], r["save"], r["letter"]))
    raw.sort(key=lambda x: x[0] * 86400 + x[1][0])
    out, save = [], 0
    for days, (secs, kind), new_save, letter in raw:
        out.append((to_utc(days, secs, kind, stdoff, save), new_save, letter))
        save = new_save
    return out


def expand(lines, rules):
    """(instant, offset, abbreviation, daylight) from the first line on, in order."""
    states = []
    start = None  # None: the line holds from the beginning of time
    for ln in lines:
        stdoff, fmt = ln["stdoff"], ln["fmt"]
        if ln["rule"] in rules:
            changes = rule_changes(rules[ln["rule"]], stdoff)
            first_zero = next((c for c in changes if c[1] == 0), (0, 0, ""))
            cur = (0, first_zero[2])
            pending = []
            for inst, s, letter in changes:
                if start is None or inst > start:
                    pending.append((inst, s, letter))
                else:
                    cur = (s, letter)
        else:
            fixed = 0 if ln["rule"] == "-" else hms(ln["rule"])
            cur = (fixed, "")
            pending = []
        if ln["until"]:
            u = ln["until"]
            year = int(u[0])
            month = MONTHS.index(u[1]) + 1 if len(u) > 1 else 1
            day = u[2] if len(u) > 2 else "1"
            secs, kind = timed(u[3]) if len(u) > 3 else (0, "w")
            days = day_of(year, month, day)
        run_save = cur[0]
        states.append((start, stdoff + cur[0], abbreviation(fmt, cur[0], cur[1]), cur[0] > 0))
        for inst, s, letter in pending:
            if ln["until"] and inst >= to_utc(days, secs, kind, stdoff, run_save):
                break
            states.append((inst, stdoff + s, abbreviation(fmt, s, letter), s > 0))
            run_save = s
        if ln["until"]:
            start = to_utc(days, secs, kind, stdoff, run_save)
    return states


def merge_close(states):
    """Folds a change into the one before it when, read on the wall clock, it
    lands at or before that one: a new line starting just as a rule fires is
    one change, not two."""
    out = []
    for st in states:
        if len(out) >= 2 and out[-1][0] is not None and st[0] is not None:
            before = out[-2][1]
            if st[0] + out[-1][1] <= out[-1][0] + before:
                out[-1] = (out[-1][0],) + st[1:]
                continue
        out.append(st)
    return out


def history(lines, rules):
    states = merge_close(expand(lines, rules))
    at_epoch = None
    out = []
    for inst, off, abbr, dst in states:
        if inst is None or inst <= 0:
            at_epoch = (off, abbr, dst)
            continue
        if inst >= END:
            break
        if not out:
            out.append((0,) + at_epoch)
        if (off, abbr, dst) != out[-1][1:]:
            out.append((inst, off, abbr, dst))
    if not out:
        out.append((0,) + at_epoch)
    return out


def main():
    rules, zones, order = parse()
    histories = {}
    for name in order:
        if isinstance(zones[name], list):
            histories[name] = history(zones[name], rules)
    abbreviations = []
    lists = []  # distinct lists, in first-use order
    zone_list = {}
    for name in order:
        source = zones[name] if isinstance(zones[name], str) else name
        h = histories[source]
        for _, _, abbr, _ in h:
            if abbr not in abbreviations:
                abbreviations.append(abbr)
        if source not in [s for s, _ in lists]:
            lists.append((source, h))
        zone_list[name] = [s for s, _ in lists].index(source)
    rows = []
    starts = []
    for source, h in lists:
        starts.append(len(rows))
        prev = 0
        for inst, off, abbr, dst in h:
            rows.append((inst - prev, off, abbreviations.index(abbr), int(dst), source))
            prev = inst
    if "--summary" in sys.argv:
        for name in order:
            src = zones[name] if isinstance(zones[name], str) else name
            h = histories[src]
            print(name, len(h), h[0], h[-1])
        print("abbreviations", len(abbreviations), " ".join(abbreviations))
        print("lists", len(lists), "transitions", len(rows))
        return
    out = []
    out.append("// Generated by tools/make_zone_data.py from the zone histories kept there;")
    out.append("// edit the histories and regenerate rather than editing this file.")
    out.append("")
    out.append('#include "tz/zone_data.hpp"')
    out.append("")
    out.append("namespace zl::tz::data {")
    out.append("")
    out.append("constexpr std::array<std::string_view, k_abbreviation_count> k_abbreviations = {")
    for i in range(0, len(abbreviations), 10):
        out.append("    " + " ".join(f'"{a}",' for a in abbreviations[i:i + 10]))
    out.append("};")
    out.append("")
    out.append("constexpr std::array<StoredTransition, k_transition_count> k_transitions = {{")
    last_source = None
    for delta, off, abbr, dst, source in rows:
        if source != last_source:
            out.append(f"    // {source}")
            last_source = source
        out.append(f"    {{{delta}, {off}, {abbr}, {dst}}},")
    out.append("}};")
    out.append("")
    out.append("constexpr std::array<ZoneEntry, k_zone_count> k_zones = {{")
    for name in order:
        li = zone_list[name]
        count = len(lists[li][1])
        out.append(f'    {{"{name}", {starts[li]}, {count}}},')
    out.append("}};")
    out.append("")
    out.append("constexpr std::array<AliasEntry, k_alias_count> k_aliases = {{")
    for alias, target in ALIASES:
        assert target in zones, target
        out.append(f'    {{"{alias}", "{target}"}},')
    out.append("}};")
    out.append("")
    out.append("}  // namespace zl::tz::data")
    out.append("")
    assert len(abbreviations) == 70 and len(order) == 72 and len(ALIASES) == 30, (
        len(abbreviations), len(order), len(ALIASES))
    target = pathlib.Path(__file__).resolve().parent.parent / "zone_data.cpp"
    target.write_text("\n".join(out))
    print(f"wrote {target}: {len(order)} zones, {len(lists)} lists, {len(rows)} transitions")


if __name__ == "__main__":
    main()
